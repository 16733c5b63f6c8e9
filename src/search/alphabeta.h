// The alpha-beta search: the node budget, the stop test at every node and
// the depth rules.
#pragma once

#include <cstdint>

#include "position/position.h"
#include "position/units.h"
#include "search/search_record.h"
#include "search/threads.h"
#include "search/timeman.h"

namespace varno {

// Raises the stop once the record's node budget (nodeStop) is spent.  A
// search with a budget runs on one thread (the search thread sees to it), so
// the main search's own nodes are all the nodes.
inline bool nodeBudgetSpent(SearchRecord* t) {
    if (t->moves + t->qMoves < t->nodeStop) return false;
    raiseSearchStop();
    return true;
}
float alphaBeta(SearchRecord* t, int nullReduction, bool verify, float alpha, float beta, int depth);
// A mate score loses one for every ply it travels up.
inline float mateDistance(float v) { return v > MATE_BOUND ? v - 1.0f : v; }
// The depth extension alphaBeta gives move m at a node of the given depth
// with moveCount generated moves (1/256 ply).
int moveExtension(const Move& m, int depth, int moveCount);
// Material of the side to move for the null-move test (more than 10 is
// needed): 10 per rook, 6 per bishop or knight, 18 per queen, 1 per pawn.
int nullMoveMaterial(const Position* pos);
// Raises the stop when the node budget is spent or, on node
// time, the node deadline has passed; true when the thread is to stop (for
// that or any other reason).
inline bool searchMustStop(SearchRecord* t) {
    // The main search's reports count the thread's nodes as they stand
    // here: one capture in 256 is made only after this test.
    t->shownNodes = t->moves + t->qMoves;
    if (stopRaised()) return true;
    return nodeDeadlinePassed(t) || nodeBudgetSpent(t);
}
// Node time of all the game's searches so far; on node time the time step

}  // namespace varno
