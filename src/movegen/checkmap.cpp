// Check-square maps: one pass outward from a king tells whether it is
// attacked and marks, for every piece type of the other colour, the squares
// from which such a piece would attack it.  The generators then set a move's
// checks flag with one look-up at its destination.
//
// Marks are never cleared: every call advances the attacker's stamp by 2 and
// an entry counts only while it equals the current stamp.  Straight-line code
// with fixed offsets from the king's square, like the attack tests.
#include "movegen/cells.h"
#include "movegen/movegen.h"

namespace varno {

namespace {

// One ray from the king k in direction D.  SLIDER_MAP / QUEEN_MAP are the
// maps of the attacker's slider for this ray and of its queen; PAWN_MAP is
// non-null on the two diagonals a pawn of the attacker checks from.  A cell
// that is not empty (a border cell included) is marked too: a capture there
// would give check.
template <int D, int SLIDER, int QUEEN, int KING_CODE, int PAWN_CODE>
VARNO_INLINE bool markRay(const Position* pos, int k, int32_t z, int32_t* sliderMap,
                          int32_t* queenMap, int32_t* pawnMap) {
    int t = k + D;
    int v = whiteCell(pos, t);
    if (v != 0) {
        if (v == SLIDER || v == QUEEN || v == KING_CODE) return true;
        if (PAWN_CODE != 0 && v == PAWN_CODE) return true;
        markEntry(sliderMap, t, z);
        markEntry(queenMap, t, z);
        if (PAWN_CODE != 0) markEntry(pawnMap, t, z);
        return false;
    }
    markEntry(sliderMap, t, z);
    markEntry(queenMap, t, z);
    if (PAWN_CODE != 0) markEntry(pawnMap, t, z);
    for (;;) {
        t += D;
        v = whiteCell(pos, t);
        if (v != 0) {
            if (v == SLIDER || v == QUEEN) return true;
            markEntry(sliderMap, t, z);
            markEntry(queenMap, t, z);
            return false;
        }
        markEntry(sliderMap, t, z);
        markEntry(queenMap, t, z);
    }
}

template <int D, int KNIGHT_CODE>
VARNO_INLINE bool markKnight(const Position* pos, int k, int32_t z, int32_t* knightMap) {
    if (whiteCell(pos, k + D) == KNIGHT_CODE) return true;
    markEntry(knightMap, (k + D), z);
    return false;
}

// Black attackers around the white king.
bool markAroundWhiteKing(Position* pos) {
    constexpr int N = -2048, R = -512, B = -1024, Q = -1536, P = -2560, K = -3072;
    const int32_t z = (pos->blackCheckStamp += 2);
    const int k = pos->pieceLists[KING + 6].squares[0];
    int32_t* nMap = checkMapForWrite(pos, -KNIGHT);
    int32_t* rMap = checkMapForWrite(pos, -ROOK);
    int32_t* bMap = checkMapForWrite(pos, -BISHOP);
    int32_t* qMap = checkMapForWrite(pos, -QUEEN);
    int32_t* pMap = checkMapForWrite(pos, -PAWN);
    return markKnight<+132, N>(pos, k, z, nMap) || markKnight<+72, N>(pos, k, z, nMap) ||
           markKnight<+124, N>(pos, k, z, nMap) || markKnight<+56, N>(pos, k, z, nMap) ||
           markKnight<-132, N>(pos, k, z, nMap) || markKnight<-72, N>(pos, k, z, nMap) ||
           markKnight<-124, N>(pos, k, z, nMap) || markKnight<-56, N>(pos, k, z, nMap) ||
           markRay<+4, R, Q, K, 0>(pos, k, z, rMap, qMap, pMap) ||
           markRay<+64, R, Q, K, 0>(pos, k, z, rMap, qMap, pMap) ||
           markRay<-4, R, Q, K, 0>(pos, k, z, rMap, qMap, pMap) ||
           markRay<-64, R, Q, K, 0>(pos, k, z, rMap, qMap, pMap) ||
           markRay<+68, B, Q, K, P>(pos, k, z, bMap, qMap, pMap) ||
           markRay<+60, B, Q, K, P>(pos, k, z, bMap, qMap, pMap) ||
           markRay<-60, B, Q, K, 0>(pos, k, z, bMap, qMap, pMap) ||
           markRay<-68, B, Q, K, 0>(pos, k, z, bMap, qMap, pMap);
}

// White attackers around the black king.
bool markAroundBlackKing(Position* pos) {
    constexpr int N = 2048, R = 512, B = 1024, Q = 1536, P = 2560, K = 3072;
    const int32_t z = (pos->whiteCheckStamp += 2);
    const int k = pos->pieceLists[-KING + 6].squares[0];
    int32_t* nMap = checkMapForWrite(pos, KNIGHT);
    int32_t* rMap = checkMapForWrite(pos, ROOK);
    int32_t* bMap = checkMapForWrite(pos, BISHOP);
    int32_t* qMap = checkMapForWrite(pos, QUEEN);
    int32_t* pMap = checkMapForWrite(pos, PAWN);
    return markKnight<+132, N>(pos, k, z, nMap) || markKnight<+72, N>(pos, k, z, nMap) ||
           markKnight<+124, N>(pos, k, z, nMap) || markKnight<+56, N>(pos, k, z, nMap) ||
           markKnight<-132, N>(pos, k, z, nMap) || markKnight<-72, N>(pos, k, z, nMap) ||
           markKnight<-124, N>(pos, k, z, nMap) || markKnight<-56, N>(pos, k, z, nMap) ||
           markRay<+4, R, Q, K, 0>(pos, k, z, rMap, qMap, pMap) ||
           markRay<+64, R, Q, K, 0>(pos, k, z, rMap, qMap, pMap) ||
           markRay<-4, R, Q, K, 0>(pos, k, z, rMap, qMap, pMap) ||
           markRay<-64, R, Q, K, 0>(pos, k, z, rMap, qMap, pMap) ||
           markRay<-60, B, Q, K, P>(pos, k, z, bMap, qMap, pMap) ||
           markRay<-68, B, Q, K, P>(pos, k, z, bMap, qMap, pMap) ||
           markRay<+68, B, Q, K, 0>(pos, k, z, bMap, qMap, pMap) ||
           markRay<+60, B, Q, K, 0>(pos, k, z, bMap, qMap, pMap);
}

}  // namespace

bool updateCheckMap(Position* pos) {
    return pos->sideToMove > 0 ? markAroundWhiteKing(pos) : markAroundBlackKing(pos);
}

}  // namespace varno
