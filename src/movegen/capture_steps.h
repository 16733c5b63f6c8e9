// The steps of the capture generator, one copy for both colours: a
// slider's capture found on the bitboards, the capture of a piece's single
// target, a jump's capture and a pawn's capture-promotion.  SIDE is +1 for
// White, -1 for Black; it picks the half of the cells read, the sign of the
// enemy pieces and of the pawn and queen at compile time, and the direction
// D is a template argument too.  The colour generators (capwhite.cpp,
// capblack.cpp) call them direction by direction.
#pragma once

#include "movegen/bit_tables.h"
#include "movegen/cells.h"

namespace varno {
namespace capture_steps {

// The capture of a slider along the ray in direction D: the nearest piece
// on the ray, if it is an enemy piece (enemy pieces on the ray at all is
// tested first, most rays have none).
template <int SIDE, int D>
VARNO_INLINE Move* slideCapture(const Position* pos, Move* out, int piece, int from, double base,
                                Bitboard occupied, Bitboard enemy) {
    const Bitboard ray = tableBits(RAY<D>, from);
    if ((ray & enemy) == 0) return out;
    const int bit = nearestBit<D>(ray & occupied);
    if (((enemy >> bit) & 1) == 0) return out;
    const int to = codeOfBit(bit);
    const int victim = ownCell<SIDE>(pos, to);
    return storeMove(out, base + pstOf(pos, piece, to) - pstOfCode(pos, victim, to), piece, false,
                     true, KIND_NORMAL, from, to);
}

// The capture of the one enemy piece among a piece's targets: with a
// single target the order of the directions does not matter.
template <int SIDE>
VARNO_INLINE Move* captureAt(const Position* pos, Move* out, int piece, int from, int to,
                             double base) {
    const int victim = ownCell<SIDE>(pos, to);
    return storeMove(out, base + pstOf(pos, piece, to) - pstOfCode(pos, victim, to), piece, false,
                     true, KIND_NORMAL, from, to);
}

// Whether any pawn of SIDE may have a capture or a promotion, tested on all
// of them at once: an enemy piece on a square the pawns attack, or a pawn
// on the last two ranks before its promotion rank (or on it, where a set-up
// put one).  False when the pawns' part of the generator would write
// nothing.
template <int SIDE>
VARNO_INLINE bool pawnsMayCapture(Bitboard pawns, Bitboard enemy) {
    constexpr Bitboard FILE_A = 0x0101010101010101ull;
    constexpr Bitboard FILE_H = FILE_A << 7;
    if constexpr (SIDE > 0) {
        const Bitboard attacked = ((pawns & ~FILE_A) << 7) | ((pawns & ~FILE_H) << 9);
        return (pawns & 0xFFFF000000000000ull) != 0 || (attacked & enemy) != 0;
    } else {
        const Bitboard attacked = ((pawns & ~FILE_H) >> 7) | ((pawns & ~FILE_A) >> 9);
        return (pawns & 0x000000000000FFFFull) != 0 || (attacked & enemy) != 0;
    }
}

// Exactly one bit set.
VARNO_INLINE bool singleBit(Bitboard b) { return (b & (b - 1)) == 0; }

// The capture of a jump in direction D (knight, king, or pawn below its
// last rank).
template <int SIDE, int D>
VARNO_INLINE Move* stepCapture(const Position* pos, Move* out, int piece, int from,
                               double base) {
    const int to = from + D;
    const int v = ownCell<SIDE>(pos, to);
    if (isEnemy<SIDE>(v))
        out = storeMove(out, base + pstOf(pos, piece, to) - pstOfCode(pos, v, to), piece, false,
                        true, KIND_NORMAL, from, to);
    return out;
}

// A pawn's capture onto its last rank, promoting to a queen.
template <int SIDE, int D>
VARNO_INLINE Move* promotionCapture(const Position* pos, Move* out, int from, double base) {
    const int to = from + D;
    const int v = ownCell<SIDE>(pos, to);
    if (isEnemy<SIDE>(v))
        out = storeMove(out, base + pstOf(pos, SIDE * QUEEN, to) - pstOfCode(pos, v, to),
                        SIDE * PAWN, false, true, KIND_PROMO_QUEEN, from, to);
    return out;
}

}  // namespace capture_steps
}  // namespace varno
