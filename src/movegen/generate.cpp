// Entry points of the generators: one routine per colour behind each.
#include "movegen/capture_lists.h"
#include "movegen/generators.h"
#include "movegen/movegen.h"

namespace varno {

Move* generateMoves(Position* pos, Move* out) {
    return pos->sideToMove > 0 ? generateWhiteMoves(pos, out) : generateBlackMoves(pos, out);
}

Move* generateCaptures(Position* pos, Move* out) {
    return pos->sideToMove > 0 ? generateWhiteCaptures(pos, out) : generateBlackCaptures(pos, out);
}

}  // namespace varno
