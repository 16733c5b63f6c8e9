// Attack tests: is a square attacked by a colour, is a king attacked.
//
// They run after every move made in the search, so each is a fixed sequence
// of cell tests from the tested square, knights first (one compare each),
// then the rays, stopping at the first attacker.  All of them read the white
// half of the cells: the border reads +1 there, which is no piece code, so a
// border cell ends a ray and never counts as an attacker.
#include "movegen/cells.h"
#include "movegen/movegen.h"

namespace varno {

namespace {

// One ray from s in direction D.  The adjacent cell also counts the king and,
// on the two diagonals that point back towards the attacker's side, the pawn
// (PAWN_CODE 0: no pawn on this ray).  SIGN is the attacker's: a cell of the
// other sign (a defender's piece, or the border, which reads +1) ends the ray
// with one test.
template <int SIGN, int D, int SLIDER_A, int SLIDER_B, int KING_CODE, int PAWN_CODE>
VARNO_INLINE bool rayAttacks(const Position* pos, int s) {
    int v = whiteCell(pos, s + D);
    if (v != 0) {
        if (SIGN > 0 ? v <= 1 : v > 0) return false;
        if (v == SLIDER_A || v == SLIDER_B || v == KING_CODE) return true;
        return PAWN_CODE != 0 && v == PAWN_CODE;
    }
    int t = s + 2 * D;
    while ((v = whiteCell(pos, t)) == 0) t += D;
    return v == SLIDER_A || v == SLIDER_B;
}

}  // namespace

bool attackedByWhite(const Position* pos, int s) {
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

bool attackedByBlack(const Position* pos, int s) {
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

bool kingAttacked(const Position* pos, int side) {
    if (side > 0) return attackedByBlack(pos, pos->pieceLists[KING + 6].squares[0]);
    return attackedByWhite(pos, pos->pieceLists[-KING + 6].squares[0]);
}

}  // namespace varno
