// Iterative deepening and the root search: the depth loop over the main
// search's record, and the root loop every search thread runs.
#pragma once

#include <atomic>
#include <cstdint>

#include "position/position.h"
#include "position/relaxed_atomic.h"
#include "position/units.h"
#include "search/search_record.h"

namespace varno {

// The undo entry no search may make a move beyond: 64 plies above the
// root, or less in a game that has used up most of the stack.
UndoEntry* searchDepthLimit(const Position* pos);
// Iterations start at firstDepth (two plies unless a game's ply limit of
// one asks for a single one-ply iteration) and end after maxDepth.
constexpr int FIRST_ITERATION_DEPTH = 2 * ONE_PLY;
// The search of the main record that beginSearch has prepared; its result
// (best move, score, depths, lines) is left in mainSearch.
void iterate(int maxDepth, int firstDepth = FIRST_ITERATION_DEPTH);
// One iteration at s->depth over the root list [first, last), on the
// record's own position: illegal moves are deleted, and a move that joins
// the record's lines (with one line: each new best move) takes its rank's
// place at the front of the list.  Returns the new end of the list.  The
// main search reports its new best moves, hands them to its hook and ends
// on the soft time limit here; a helper runs the same loop on its record.
Move* searchRoot(SearchRecord* s, Move* first, Move* last);
// The move that stands in for the search's own when a search has none
// (stopped before its first root move came back): the first legal move of
// [first, last), a root list in the root search's order.  False when none
// is legal.
bool firstLegalMove(Position* pos, const Move* first, const Move* last, Move* out);
// Set by the front end before it wakes a search of analysis (xboard's
// analyze mode, a UCI analysis): analysis searches book positions too, so
// that a GUI's analysis window shows lines from the first move on.
extern RelaxedAtomic<bool> analysisSearch;

}  // namespace varno
