#include "movegen/movegen.h"
namespace varno {
Move* generateMoves(Position*, Move* out) { return out; }
}  // namespace varno
