// Thinking output: the xboard thinking lines, the reporters UCI sets, and
// the principal variation read from the transposition table.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>

#include "position/position.h"
#include "position/relaxed_atomic.h"
#include "position/units.h"
#include "search/multipv.h"

namespace varno {

extern RelaxedAtomic<bool> postEnabled;
void printThinking(Move head, float score, int depth);
// Reports several lines (best first) with the same time and node count:
// to linesReporter when one is set (UCI), otherwise the first line as a
// thinking line; the game log gets the first line.
void printRootLines(const RootLine* lines, int count);
using LinesReporter = void (*)(const RootLine* lines, int count, int64_t elapsedMicros);
extern LinesReporter linesReporter;
// The thinking printer hands every report to this function instead of
// printing the xboard line when it is set (UCI mode sets it).
using ThinkingReporter = void (*)(Move head, float score, int depth, int64_t elapsedMicros);
extern ThinkingReporter thinkingReporter;
// A move made on the board below the root that the xboard thinking lines
// show before the variation: a ponder search's expected reply, so that the
// GUI reads the variation from the game position, where the opponent is
// to move.  first and last are the moves of the position before it.  The
// main thread fills it while the search thread is idle; the lines show it
// while variationLeadShown is set, which a ponder hit clears.
struct VariationLead {
    Move move;
    const Move* first;
    const Move* last;
};
extern VariationLead variationLead;
extern std::atomic<bool> variationLeadShown;
// While set, the xboard thinking lines are not printed: a ponder search
// stopped because the opponent played another move would report on a
// position the GUI no longer has.
extern std::atomic<bool> thinkingSilenced;
// Sets thinkingSilenced (the main thread, before it stops the search) and
// waits for a line the search thread is printing to be out, so that no line
// follows once it returns; clearing the flag is the caller's.
void silenceThinking();
// The xboard thinking line alone (no log line), for a search that has
// ended: after a ponder hit on a finished ponder search it gives the GUI
// the score and depth of the move it is about to get.
void postThinking(Move head, float score, int depth);
// The principal variation from head through the transposition table's best
// moves, at most room moves into out; returns the number of moves.  It ends
// before a move that is not legal in its position, at a position without a
// table entry, after a move into a position it has already reached, or when
// the undo stack is full; the position is left as it was.  The thinking
// lines, UCI's "info" and "bestmove ... ponder" and the expected reply of
// pondering all read this one walk.  Runs on the thread that owns the
// position.
int principalVariation(Move head, Move* out, int room);
// The same walk from the table's best move of the position on the board.
int tableVariation(Move* out, int room);
// The principal variation from head as text; out needs VARIATION_TEXT_ROOM
// bytes.
constexpr int VARIATION_TEXT_ROOM = 128 * 1024;
void variationText(Move head, char* out);
// The score as the game log writes it (static buffer).
const char* scoreText(float score);
// Scores beyond +-128 are mates.  The moves to the mate of such a score: n
// for a mate in n moves (the root score 513 - n), -n for being mated in n
// moves (-512 + n).
inline bool isMateScore(float score) { return score > MATE_BOUND || score < -MATE_BOUND; }
inline long mateMoves(float score) {
    return score > 0 ? std::lround(MATE_SCORE + 1 - score) : -std::lround(score + MATE_SCORE);
}
// Opens the log file (the first free name) if it is not open, and writes
// gameLogNote, if any, and the board diagram.  A log that cannot be
// created is said once on standard output (again only after a log has

}  // namespace varno
