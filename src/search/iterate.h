// Iterative deepening and the root search: the depth loop, its results and
// the test suite's expected moves.
#pragma once

#include <atomic>
#include <cstdint>

#include "position/position.h"
#include "position/relaxed_atomic.h"
#include "position/units.h"

namespace varno {

// The undo entry no search may make a move beyond: 64 plies above the
// root, or less in a game that has used up most of the stack.
UndoEntry* searchDepthLimit(const Position* pos);
extern Move rootBestMove;
extern float rootBestScore;
extern int iterationDepth;
extern int64_t solutionTime;
extern int64_t solutionNodes;
extern Move expectedMove;
// Every best move of a test position whose "bm" lists several (expectedMove
// is the first of them); filled by the front end's test-suite command, count
// 0 until then.  The root search takes any of them as the expected move.
constexpr int EXPECTED_MOVES_ROOM = 8;
extern Move expectedMoves[EXPECTED_MOVES_ROOM];
extern int expectedMoveCount;
inline bool isExpectedMove(const Move& m) {
    if (m.from == expectedMove.from && m.to == expectedMove.to) return true;
    for (int i = 0; i < expectedMoveCount; i++)
        if (m.from == expectedMoves[i].from && m.to == expectedMoves[i].to) return true;
    return false;
}
// Taken just after the table clear; the benchmarks time searches from it.
extern int64_t rateStartTime;
// Root best score of the last iteration that did not end the search.
extern float previousBestScore;
// Root moves left after the last iteration (illegal ones deleted).
extern int rootMoveCount;
// Iterations start at firstDepth (two plies unless a game's ply limit of
// one asks for a single one-ply iteration) and end after maxDepth.
constexpr int FIRST_ITERATION_DEPTH = 2 * ONE_PLY;
void iterate(int maxDepth, int firstDepth = FIRST_ITERATION_DEPTH);
// The move that stands in for the search's own when a search has none
// (stopped before its first root move came back): the first legal move of
// [first, last), a root list in the root search's order.  False when none
// is legal.
bool firstLegalMove(Position* pos, const Move* first, const Move* last, Move* out);
// Set by the front end before it wakes a search of analyze mode: analysis
// searches book positions too, so that a GUI's analysis window shows lines
// from the first move on.
extern RelaxedAtomic<bool> analysisSearch;

}  // namespace varno
