#include "movegen/movegen.h"
namespace varno {
bool attackedByWhite(const Position*, int) { return false; }
bool attackedByBlack(const Position*, int) { return false; }
bool kingAttacked(const Position*, int) { return false; }
}  // namespace varno
