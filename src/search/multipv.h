// Root options and root lines: several best lines, restricted root moves,
// a node budget and the weaker levels' choice.
#pragma once

#include <cstdint>

#include "position/position.h"

namespace varno {

// The root search can rank several root moves with exact scores (each is
// searched with the window that opens at the score of the last of the lines
// so far, so it either joins the lines with its exact score or is known to
// be worse), search only some of the root moves, stop after a number of
// nodes, and play a move a little below the best.  The defaults are one
// line, every move, no node budget and always the best move: the search as
// it has always been.  Every caller of iterate but the search thread keeps
// the defaults.
constexpr int MAX_ROOT_LINES = 64;
struct RootOptions {
    int lines;                 // root moves ranked with exact scores, 1..MAX_ROOT_LINES
    int shownLines;            // of them reported (1: a thinking line at every new best move)
    uint64_t nodeBudget;       // nodes (moves + qMoves) after which the search stops; 0 none
    float choiceMargin;        // pawns below the best line a move may be chosen at random; 0 never
    int searchMoveCount;       // 0: every root move
    Move searchMoves[MAX_MOVES];
    int threads;               // the main search and its helpers, 1..MAX_SEARCH_THREADS
};
constexpr RootOptions DEFAULT_ROOT_OPTIONS = {1, 1, 0, 0.0f, 0, {}, 1};
// The options of the running search (read by iterate on its own thread).
extern RootOptions rootOptions;

// A ranked root move: its exact score and the depth (1/256 ply) of the
// iteration that found it.
struct RootLine {
    Move move;
    float score;
    int depth;
};
// The lines of the current iteration, best first.
extern RootLine rootLines[MAX_ROOT_LINES];
extern int rootLineCount;
// A search starts without lines; each iteration starts its own.
void startRootLines();
void beginRootLines();
// A root move must score above this to join the lines (-512 until there
// are as many lines as wanted).
float rootLineThreshold();
// Ranks a move that scored above the threshold; returns its place, 0 best
// (a score not above it changes nothing and returns the number of lines
// wanted).
int insertRootLine(const Move& move, float score, int depth);
// True when every line holds a mate score (no line needs more depth).
bool rootLinesAllMates();
// The iteration has searched every root move: its lines are kept.
void completeRootLines();
// What the search reports and plays from at its end: this iteration's
// lines, then the last complete iteration's lines of the moves this
// iteration has not ranked yet, at most rootOptions.lines.
int finalRootLines(RootLine* out);
// Removes the root moves that are not among rootOptions.searchMoves (when
// there are any); returns the new end of the list.
Move* restrictRootMoves(Move* first, Move* last);

}  // namespace varno
