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
int64_t moveTimeBudget(int64_t timeLeft, int32_t movesToGo, int64_t soft, int64_t hard, bool perMove);
// UCI's "go movetime": the share of the move's time that a search may use.
int64_t uciMoveTimeBudget(int64_t moveTime);

}  // namespace varno
