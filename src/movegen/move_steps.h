// The steps of the full generator, one copy for both colours: a slider's
// ray, a knight's or king's jump and a pawn's four promotions.  SIDE is +1
// for White, -1 for Black; it picks the half of the cells read and the sign
// of the enemy pieces at compile time, and the direction D is a template
// argument too, so every cell offset stays a constant.  The colour
// generators (genwhite.cpp, genblack.cpp) call them direction by direction.
#pragma once

#include "movegen/cells.h"

namespace varno {
namespace move_steps {

// Every empty cell along the ray gives a move; the first occupied one a
// capture if it holds an enemy piece, and it ends the ray in any case.
template <int SIDE, int D>
VARNO_INLINE Move* slide(const Position* pos, Move* out, int piece, int kind, int from,
                         double base, const int32_t* map, int32_t stamp) {
    int to = from + D;
    int v;
    while ((v = ownCell<SIDE>(pos, to)) == 0) {
        out = storeMove(out, base + pstOf(pos, piece, to), piece, mapEntry(map, to) == stamp, false,
                        kind, from, to);
        to += D;
    }
    if (isEnemy<SIDE>(v))
        out = storeMove(out, base + pstOf(pos, piece, to) - pstOfCode(pos, v, to), piece,
                        mapEntry(map, to) == stamp, true, kind, from, to);
    return out;
}

// The one target cell of a jump: a move when empty, a capture when it holds
// an enemy piece.
template <int SIDE, int D>
VARNO_INLINE Move* step(const Position* pos, Move* out, int piece, int kind, int from,
                        double base, const int32_t* map, int32_t stamp) {
    const int to = from + D;
    const int v = ownCell<SIDE>(pos, to);
    if (v == 0)
        out = storeMove(out, base + pstOf(pos, piece, to), piece, mapEntry(map, to) == stamp, false,
                        kind, from, to);
    else if (isEnemy<SIDE>(v))
        out = storeMove(out, base + pstOf(pos, piece, to) - pstOfCode(pos, v, to), piece,
                        mapEntry(map, to) == stamp, true, kind, from, to);
    return out;
}

// The four promotions onto `to` (victim 0: a push), queen, rook, knight, bishop.
template <int SIDE>
VARNO_INLINE Move* promotions(const Position* pos, Move* out, int from, int to, int victim,
                              double base, const int32_t* map, int32_t stamp) {
    const bool checks = mapEntry(map, to) == stamp;
    const bool takes = victim != 0;
    const double lost = takes ? static_cast<double>(pstOf(pos, victim, to)) : 0.0;
    out = storeMove(out, base + pstOf(pos, SIDE * QUEEN, to) - lost, SIDE * PAWN, checks, takes,
                    KIND_PROMO_QUEEN, from, to);
    out = storeMove(out, base + pstOf(pos, SIDE * ROOK, to) - lost, SIDE * PAWN, checks, takes,
                    KIND_PROMO_ROOK, from, to);
    out = storeMove(out, base + pstOf(pos, SIDE * KNIGHT, to) - lost, SIDE * PAWN, checks, takes,
                    KIND_PROMO_KNIGHT, from, to);
    out = storeMove(out, base + pstOf(pos, SIDE * BISHOP, to) - lost, SIDE * PAWN, checks, takes,
                    KIND_PROMO_BISHOP, from, to);
    return out;
}

}  // namespace move_steps
}  // namespace varno
