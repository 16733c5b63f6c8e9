// Per-node positional score: pawn structure and king shelter from the pawn
// cache, bishop pair and king attack from the two piece caches, combined in
// double precision.  A position whose three keys are cached costs three
// probes and a few floating-point operations.
#include <algorithm>
#include <cmath>

#include "eval/eval.h"

namespace varno {

using namespace eval_steps;

EvalCaches gameCaches = {
    {0, 0, 0, nullptr, sizeof(PawnCacheEntry)},
    {0, 0, 0, nullptr, sizeof(PieceCacheEntry)},
    {0, 0, 0, nullptr, sizeof(PieceCacheEntry)},
};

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

static void fillPieceEntry(const Position* pos, PieceCacheEntry* e, uint32_t check, int side) {
    e->check = check;
    e->bishopPair =
        static_cast<int16_t>(pos->pieceLists[side * BISHOP + 6].count >= 2 ? side * 16 : 0);
    e->kingAttack = kingAttackValue(pos, side);
}

float evaluateFilling(Position* pos, PawnCacheEntry* E, PieceCacheEntry* W, PieceCacheEntry* B) {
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

}  // namespace varno
