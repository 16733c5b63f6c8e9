/*
 * Writes no moves, so the returned cursor still equals the one passed in.
 */
#include "movegen/movegen.h"
namespace varno {
Move* generateCaptures(Position*, Move* out) { return out; }
}  // namespace varno
