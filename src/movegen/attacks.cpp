// Attack tests: is a square attacked by a colour, is a king attacked.
//
// They run after every move made in the search, so they work on the
// position's bitboards: knights, king and pawns by one table look-up each,
// sliders only on the lines from the square that hold one (attack_rays.h).
#include "movegen/attack_rays.h"
#include "movegen/movegen.h"

namespace varno {

bool attackedByWhite(const Position* pos, int s) { return whiteAttacks(pos, s); }

bool attackedByBlack(const Position* pos, int s) { return blackAttacks(pos, s); }

bool kingAttacked(const Position* pos, int side) { return kingUnderAttack(pos, side); }

}  // namespace varno
