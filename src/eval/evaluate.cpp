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

// A square code is 4 x the square number, so a piece's code minus the
// king's is the byte offset of its proximity entry from the centre entry of
// its table (see kingProximity): no rank and file taken apart.
static_assert(sizeof(int32_t) * PROXIMITY_ROW == squareCode(0, 1));
int attackSum(const Position* pos, int side) {
    const int king = kingSquare(pos, -side);
    int sum = 0;
    for (int kind = ROOK; kind <= KNIGHT; kind++) {
        const char* centre = reinterpret_cast<const char*>(&kingProximity[kind - 1][7][7]);
        const PieceList& list = pos->pieceLists[side * kind + 6];
        for (int i = 0; i < list.count; i++)
            sum += *reinterpret_cast<const int32_t*>(centre + (list.squares[i] - king));
    }
    return sum;
}

// The attack sum can pass the table's end only with promoted pieces massed
// around a king; it then reads the last entry.
static int16_t kingAttackValue(const Position* pos, int side) {
    int sum = std::min(attackSum(pos, side), ATTACK_ENTRIES - 1);
    return static_cast<int16_t>(side * attackScale[sum]);
}

// std::nearbyint under the default rounding mode, without the library
// call: adding and taking away 1.5 x 2^52 leaves a double of magnitude
// below 2^51 rounded to an integer, halfway cases to even, and copysign
// gives a result of zero the sign nearbyint gives it (-0.25 becomes -0.0).
static inline double roundToInteger(double x) {
    constexpr double SHIFT = 6755399441055744.0;
    return std::copysign((x + SHIFT) - SHIFT, x);
}

// The score from the three entries.  The order of the sums and the
// constant decide values that land exactly between two integers.
static inline float combine(const PawnCacheEntry* E, const PieceCacheEntry* W,
                            const PieceCacheEntry* B, int nonPawnMaterial) {
    constexpr double k = 1.0 / 240;
    double mw = middlegameWeight[phaseIndex(nonPawnMaterial)];
    double x = (E->pawnScore + W->bishopPair) + B->bishopPair;
    x = x + (E->blackKingSafety + E->whiteKingSafety) * mw;
    x = x + (E->blackKingSafety + 300) * (W->kingAttack * k);
    x = x + (E->whiteKingSafety - 300) * (B->kingAttack * (-k));
    return static_cast<float>(roundToInteger(x) / 64);
}

static void fillPieceEntry(const Position* pos, PieceCacheEntry* e, uint32_t check, int side) {
    e->check = check;
    e->bishopPair =
        static_cast<int16_t>(pos->pieceLists[side * BISHOP + 6].count >= 2 ? side * 16 : 0);
    e->kingAttack = kingAttackValue(pos, side);
}

// The evaluation when at least one entry is missing: fills the missing ones
// first.  Out of line, so that the path of three hits calls nothing.
[[gnu::noinline]] static float evaluateFilling(Position* pos, PawnCacheEntry* E,
                                               PieceCacheEntry* W, PieceCacheEntry* B) {
    const KeySet& keys = pos->keys;
    if (E->check != checkOf(keys.pawnKey)) {
        E->check = checkOf(keys.pawnKey);
        fillPawnEntry(pos, E);
    }
    if (W->check != checkOf(keys.whitePieceKey))
        fillPieceEntry(pos, W, checkOf(keys.whitePieceKey), +1);
    if (B->check != checkOf(keys.blackPieceKey))
        fillPieceEntry(pos, B, checkOf(keys.blackPieceKey), -1);
    return combine(E, W, B, pos->nonPawnMaterial);
}

float evaluatePosition(Position* pos, EvalCaches* caches) {
    const KeySet& keys = pos->keys;
    PawnCacheEntry* E = cacheSlot<PawnCacheEntry>(caches->pawns, keys.pawnKey);
    PieceCacheEntry* W = cacheSlot<PieceCacheEntry>(caches->whitePieces, keys.whitePieceKey);
    PieceCacheEntry* B = cacheSlot<PieceCacheEntry>(caches->blackPieces, keys.blackPieceKey);
    if (E->check != checkOf(keys.pawnKey) || W->check != checkOf(keys.whitePieceKey) ||
        B->check != checkOf(keys.blackPieceKey))
        return evaluateFilling(pos, E, W, B);
    return combine(E, W, B, pos->nonPawnMaterial);
}

}  // namespace varno
