// The attack tests as inline templates, for the callers that want them
// without a call: the public attackedByWhite / attackedByBlack and
// kingAttacked, the searches and the last ply of perft.  See attacks.cpp.
#pragma once

#include "movegen/bit_tables.h"

namespace varno {

// Is the nearest piece on the ray from s in direction D one of sliders?
template <int D>
VARNO_INLINE bool sliderOnRay(int s, Bitboard occupied, Bitboard sliders) {
    const Bitboard ray = tableBits(RAY<D>, s);
    if ((ray & sliders) == 0) return false;
    return (sliders >> nearestBit<D>(ray & occupied)) & 1;
}

// Is square code s attacked by a piece of colour SIDE (+1 White, -1 Black)?
// Knights, the king and pawns by their target squares from s (a white pawn
// attacks s from where a black pawn on s would attack, and the other way
// round); sliders only on a line from s that holds one, and then only if
// it is the nearest piece on its ray.  What stands on s does not matter.
template <int SIDE>
VARNO_INLINE bool attackedBy(const Position* pos, int s) {
    const Bitboard* bits = pos->pieceBits + 6;
    if (tableBits(KNIGHT_TARGETS, s) & bits[SIDE * KNIGHT]) return true;
    if (tableBits(KING_TARGETS, s) & bits[SIDE * KING]) return true;
    if (tableBits(SIDE > 0 ? BLACK_PAWN_TARGETS : WHITE_PAWN_TARGETS, s) & bits[SIDE * PAWN])
        return true;
    const Bitboard occupied = occupiedBits(pos);
    const Bitboard straight = bits[SIDE * ROOK] | bits[SIDE * QUEEN];
    if ((tableBits(ORTHOGONAL_LINES, s) & straight) &&
        (sliderOnRay<+4>(s, occupied, straight) || sliderOnRay<+64>(s, occupied, straight) ||
         sliderOnRay<-4>(s, occupied, straight) || sliderOnRay<-64>(s, occupied, straight)))
        return true;
    const Bitboard diagonal = bits[SIDE * BISHOP] | bits[SIDE * QUEEN];
    return (tableBits(DIAGONAL_LINES, s) & diagonal) &&
           (sliderOnRay<+68>(s, occupied, diagonal) || sliderOnRay<+60>(s, occupied, diagonal) ||
            sliderOnRay<-68>(s, occupied, diagonal) || sliderOnRay<-60>(s, occupied, diagonal));
}

VARNO_INLINE bool whiteAttacks(const Position* pos, int s) { return attackedBy<+1>(pos, s); }
VARNO_INLINE bool blackAttacks(const Position* pos, int s) { return attackedBy<-1>(pos, s); }

// Is the king of side (+1 White, -1 Black) attacked?  What kingAttacked
// answers, for the searches' tests after a move.
VARNO_INLINE bool kingUnderAttack(const Position* pos, int side) {
    if (side > 0) return blackAttacks(pos, pos->pieceLists[KING + 6].squares[0]);
    return whiteAttacks(pos, pos->pieceLists[-KING + 6].squares[0]);
}

}  // namespace varno
