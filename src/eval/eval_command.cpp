// The "eval" command: the evaluation of the game position from White's
// point of view, split into the base score of the piece-square tables and
// the positional score.  Only the caches change.
#include <cstdio>

#include "eval/eval.h"

namespace varno {

void evalCommand() {
    float tables = position.undoTop->move.score;
    float positional = evaluatePosition(&position);
    std::printf("%-12s%+f\n", "tables", tables);
    std::printf("%-12s%+f\n", "positional", positional);
    std::printf("%-12s%+f\n", "total", tables + positional);
}

}  // namespace varno
