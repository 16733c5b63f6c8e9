// Root options and root lines: several best lines, restricted root moves,
// a node budget and the weaker levels' choice.
#pragma once

#include <cstdint>

#include "position/position.h"
#include "search/search_record.h"

namespace varno {

// The root lines of a search record: the root moves that have an exact
// score in the current iteration, best first, and the lines of the last
// complete iteration.  With one line (options.lines 1) they are the plain
// root search: the window opens at the best score so far.
// Each iteration starts its own lines (a search starts without any).
void beginRootLines(SearchRecord* s);
// A root move must score above this to join the lines (-512 until there
// are as many lines as wanted).
float rootLineThreshold(const SearchRecord* s);
// Ranks a move that scored above the threshold; returns its place, 0 best
// (a score not above it changes nothing and returns the number of lines
// wanted).
int insertRootLine(SearchRecord* s, const Move& move, float score, int depth);
// True when every line holds a mate score (no line needs more depth).
bool rootLinesAllMates(const SearchRecord* s);
// The iteration has searched every root move: its lines are kept.
void completeRootLines(SearchRecord* s);
// What the search reports and plays from at its end: this iteration's
// lines, then the last complete iteration's lines of the moves this
// iteration has not ranked yet, at most options.lines.
int finalRootLines(const SearchRecord* s, RootLine* out);
// Removes the root moves that are not among options.searchMoves (when there
// are any); returns the new end of the list.
Move* restrictRootMoves(const RootOptions& options, Move* first, Move* last);

}  // namespace varno
