// The attack tests as inline templates, for the callers that want them
// without a call: the public attackedByWhite / attackedByBlack and the last
// ply of perft.  See attacks.cpp.
#pragma once

#include "movegen/cells.h"

namespace varno {

// The cells beyond the first of a ray, at fixed offsets: a ray holds at
// most seven squares of the board and then reaches the border, so the eighth
// cell is never empty and the unrolled walk needs no loop.  True if the
// first non-empty cell holds one of the two sliders.
template <int D, int SLIDER_A, int SLIDER_B, int K = 2>
VARNO_INLINE bool sliderBeyond(const Position* pos, int s) {
    const int v = whiteCell(pos, s + K * D);
    if constexpr (K < 8) {
        if (v == 0) return sliderBeyond<D, SLIDER_A, SLIDER_B, K + 1>(pos, s);
    }
    return v == SLIDER_A || v == SLIDER_B;
}

// One ray from s in direction D.  The adjacent cell also counts the king and,
// on the two diagonals that point back towards the attacker's side, the pawn
// (PAWN_CODE 0: no pawn on this ray).  SIGN is the attacker's: a cell of the
// other sign (a defender's piece, or the border, which reads +1) ends the ray
// with one test.
template <int SIGN, int D, int SLIDER_A, int SLIDER_B, int KING_CODE, int PAWN_CODE>
VARNO_INLINE bool rayAttacks(const Position* pos, int s) {
    const int v = whiteCell(pos, s + D);
    if (v != 0) {
        if (SIGN > 0 ? v <= 1 : v > 0) return false;
        if (v == SLIDER_A || v == SLIDER_B || v == KING_CODE) return true;
        return PAWN_CODE != 0 && v == PAWN_CODE;
    }
    return sliderBeyond<D, SLIDER_A, SLIDER_B>(pos, s);
}

// Is square code s attacked by White?
VARNO_INLINE bool whiteAttacks(const Position* pos, int s) {
    constexpr int SIDE = 1;
    constexpr int N = 2048, R = 512, B = 1024, Q = 1536, P = 2560, K = 3072;
    if (whiteCell(pos, s + 132) == N || whiteCell(pos, s + 72) == N ||
        whiteCell(pos, s + 124) == N || whiteCell(pos, s + 56) == N ||
        whiteCell(pos, s - 132) == N || whiteCell(pos, s - 72) == N ||
        whiteCell(pos, s - 124) == N || whiteCell(pos, s - 56) == N)
        return true;
    return rayAttacks<SIDE, +4, R, Q, K, 0>(pos, s) || rayAttacks<SIDE, +64, R, Q, K, 0>(pos, s) ||
           rayAttacks<SIDE, -4, R, Q, K, 0>(pos, s) || rayAttacks<SIDE, -64, R, Q, K, 0>(pos, s) ||
           rayAttacks<SIDE, -60, B, Q, K, P>(pos, s) || rayAttacks<SIDE, -68, B, Q, K, P>(pos, s) ||
           rayAttacks<SIDE, +68, B, Q, K, 0>(pos, s) || rayAttacks<SIDE, +60, B, Q, K, 0>(pos, s);
}

// Is square code s attacked by Black?
VARNO_INLINE bool blackAttacks(const Position* pos, int s) {
    constexpr int SIDE = -1;
    constexpr int N = -2048, R = -512, B = -1024, Q = -1536, P = -2560, K = -3072;
    if (whiteCell(pos, s + 132) == N || whiteCell(pos, s + 72) == N ||
        whiteCell(pos, s + 124) == N || whiteCell(pos, s + 56) == N ||
        whiteCell(pos, s - 132) == N || whiteCell(pos, s - 72) == N ||
        whiteCell(pos, s - 124) == N || whiteCell(pos, s - 56) == N)
        return true;
    return rayAttacks<SIDE, +4, R, Q, K, 0>(pos, s) || rayAttacks<SIDE, +64, R, Q, K, 0>(pos, s) ||
           rayAttacks<SIDE, -4, R, Q, K, 0>(pos, s) || rayAttacks<SIDE, -64, R, Q, K, 0>(pos, s) ||
           rayAttacks<SIDE, +68, B, Q, K, P>(pos, s) || rayAttacks<SIDE, +60, B, Q, K, P>(pos, s) ||
           rayAttacks<SIDE, -60, B, Q, K, 0>(pos, s) || rayAttacks<SIDE, -68, B, Q, K, 0>(pos, s);
}

}  // namespace varno
