// Per-node positional score: pawn structure and king shelter from the pawn
// cache, bishop pair and king attack from the two piece caches, combined in
// double precision.  A position whose three keys are cached costs three
// probes and a few floating-point operations.
#include <algorithm>
#include <cmath>

#include "eval/eval.h"

namespace varno {

EvalCaches gameCaches = {
    {0, 0, 0, nullptr, sizeof(PawnCacheEntry)},
    {0, 0, 0, nullptr, sizeof(PieceCacheEntry)},
    {0, 0, 0, nullptr, sizeof(PieceCacheEntry)},
};

namespace {

template <typename Entry>
Entry* cacheSlot(const TableDescriptor& table, uint64_t key) {
    return static_cast<Entry*>(table.storage) + (static_cast<uint32_t>(key) & table.indexMask);
}

uint32_t checkOf(uint64_t key) { return static_cast<uint32_t>(key >> 32); }

}  // namespace

int attackSum(const Position* pos, int side) {
    int king = kingSquare(pos, -side);
    int kr = rankOf(king), kf = fileOf(king);
    int sum = 0;
    for (int kind = ROOK; kind <= KNIGHT; kind++) {
        const PieceList& list = pos->pieceLists[side * kind + 6];
        for (int i = 0; i < list.count; i++) {
            int code = list.squares[i];
            sum += kingProximity[kind - 1][rankOf(code) - kr + 7][fileOf(code) - kf + 7];
        }
    }
    return sum;
}

// The attack sum can pass the table's end only with promoted pieces massed
// around a king; it then reads the last entry.
static int16_t kingAttackValue(const Position* pos, int side) {
    int sum = std::min(attackSum(pos, side), ATTACK_ENTRIES - 1);
    return static_cast<int16_t>(side * attackScale[sum]);
}

static const PieceCacheEntry* probePieces(const Position* pos, const TableDescriptor& table,
                                          uint64_t key, int side) {
    PieceCacheEntry* e = cacheSlot<PieceCacheEntry>(table, key);
    if (e->check != checkOf(key)) {
        e->check = checkOf(key);
        e->bishopPair = static_cast<int16_t>(pos->pieceLists[side * BISHOP + 6].count >= 2 ? side * 16 : 0);
        e->kingAttack = kingAttackValue(pos, side);
    }
    return e;
}

float evaluatePosition(Position* pos, EvalCaches* caches) {
    uint64_t pawnKey = pos->keys.pawnKey;
    PawnCacheEntry* E = cacheSlot<PawnCacheEntry>(caches->pawns, pawnKey);
    if (E->check != checkOf(pawnKey)) {
        E->check = checkOf(pawnKey);
        fillPawnEntry(pos, E);
    }
    const PieceCacheEntry* W = probePieces(pos, caches->whitePieces, pos->keys.whitePieceKey, +1);
    const PieceCacheEntry* B = probePieces(pos, caches->blackPieces, pos->keys.blackPieceKey, -1);

    // The order of the sums and the constant decide values that land
    // exactly between two integers.
    constexpr double k = 1.0 / 240;
    double mw = middlegameWeight[phaseIndex(pos->nonPawnMaterial)];
    double x = (E->pawnScore + W->bishopPair) + B->bishopPair;
    x = x + (E->blackKingSafety + E->whiteKingSafety) * mw;
    x = x + (E->blackKingSafety + 300) * (W->kingAttack * k);
    x = x + (E->whiteKingSafety - 300) * (B->kingAttack * (-k));
    return static_cast<float>(std::nearbyint(x) / 64);
}

}  // namespace varno
