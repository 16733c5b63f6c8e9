// The guard that keeps the engine inside the clock the GUI really has
// (internal to the front end).
#pragma once

#include <cstdint>

namespace varno {

// Starts the guard for a search just woken in normal or autoplay mode.
void armMoveTimeGuard();
// No search to watch: a search on the opponent's time has no deadline.
void disarmMoveTimeGuard();
// Raises the abort flag once the running search has used its share.
void checkMoveTimeGuard();
// Microseconds until the guard stops the running search; -1 when it has no
// deadline on the wall clock.
int64_t moveTimeGuardLeft();
// How long the input loop may wait for input: 0.1 s, a few milliseconds
// while a search of the engine's move runs (less when the guard's deadline
// comes sooner), none when a finished search waits to be announced.
int inputWaitMilliseconds();

}  // namespace varno
