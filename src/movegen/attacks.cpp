// Attack tests: is a square attacked by a colour, is a king attacked.
//
// They run after every move made in the search, so each is a fixed sequence
// of cell tests from the tested square, knights first (one compare each),
// then the rays, stopping at the first attacker.  All of them read the white
// half of the cells: the border reads +1 there, which is no piece code, so a
// border cell ends a ray and never counts as an attacker.
#include "movegen/attack_rays.h"
#include "movegen/movegen.h"

namespace varno {

bool attackedByWhite(const Position* pos, int s) { return whiteAttacks(pos, s); }

bool attackedByBlack(const Position* pos, int s) { return blackAttacks(pos, s); }

bool kingAttacked(const Position* pos, int side) {
    if (side > 0) return blackAttacks(pos, pos->pieceLists[KING + 6].squares[0]);
    return whiteAttacks(pos, pos->pieceLists[-KING + 6].squares[0]);
}

}  // namespace varno
