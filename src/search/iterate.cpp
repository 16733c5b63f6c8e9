// Iterative deepening and the root move loop.
#include "search/search.h"

namespace varno {

Move rootBestMove;
float rootBestScore;
int iterationDepth;
int64_t solutionTime;
int64_t solutionNodes;
Move expectedMove;
uint64_t moves, qMoves, Pos, qPos;
std::atomic<uint8_t> abortSearch{0};
int64_t rateStartTime;
float previousBestScore;
int rootMoveCount;

void iterate(int maxDepth) {
    (void)maxDepth;
}

}  // namespace varno
