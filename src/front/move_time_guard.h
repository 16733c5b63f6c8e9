// The guard that keeps the engine inside the clock the GUI really has.
#pragma once

#include <cstdint>

#include "search/timeman.h"


namespace varno {

// Starts the guard for a search just woken in normal or autoplay mode.
void armMoveTimeGuard();
// No search to watch: a search on the opponent's time has no deadline.
void disarmMoveTimeGuard();
// Raises the search's stop once the running search has used its share.
void checkMoveTimeGuard();
// Microseconds until the guard stops the running search; -1 when it has no
// deadline on the wall clock.
int64_t moveTimeGuardLeft();
// How long the input loop may wait for input: 0.1 s, a few milliseconds
// while a search of the engine's move runs (less when the guard's deadline
// comes sooner), none when a finished search waits to be announced.
int inputWaitMilliseconds();

// The time the GUI's clock has left for the engine (the last "time", in
// microseconds; -1 before the first); with a fixed time per move it is the
// time of this move.  The move time guard stops a search of the engine's
// move at a share of it: moveTimeBudget, in microseconds, from the time
// left, the moves to go in the period and the search's own limits.
extern int64_t guiTimeLeft;
// A new game or a new time control ("new", "level", "st"): the GUI's last
// "time" belonged to the old one, and the guard goes by the engine's own
// clock until the next "time".
void forgetGuiClock();
// Whatever the share, a move never takes more than the time left less the
// move overhead (0 when that leaves nothing: the engine answers at once).
int64_t moveTimeBudget(int64_t timeLeft, int32_t movesToGo, int64_t soft, int64_t hard, bool perMove,
                       int64_t overhead);
// UCI's "go movetime": the share of the move's time that a search may use,
// inside the GUI's clock (clock: the time it has left, -1 when "go" gave
// none).
int64_t uciMoveTimeBudget(int64_t moveTime, int64_t overhead, int64_t clock);
// UCI: the GUI's clock of the engine as the last "go" gave it, in
// microseconds (-1 when it gave none).
extern int64_t uciClockLeft;
// The time a move loses between the engine and the GUI's clock (the "Move
// Overhead" option of both protocols, in microseconds): no move is planned
// into it.
extern int64_t moveOverhead;
constexpr int MOVE_OVERHEAD_DEFAULT_MS = 10;
constexpr int MOVE_OVERHEAD_LARGEST_MS = 5000;
void setMoveOverheadMilliseconds(int64_t ms);
int moveOverheadMilliseconds();

}  // namespace varno
