// UCI's "go", "stop" and "ponderhit" and the answer "bestmove".
#pragma once

#include <cstdint>

namespace varno {

// The input loop's wait in UCI mode: short while a timed search runs, so
// that its "bestmove" goes out as soon as it ends.
int uciInputWaitMilliseconds();
// A search the search thread reported finished, in UCI mode.
void uciSearchFinished();
void uciGoCommand(char** args);
void uciStopCommand(char** args);
void uciPonderhitCommand(char** args);
// Answers a "go" still unanswered: stops its search and prints "bestmove".
void finishUciGo();
// What a move really loses on the way to the GUI's clock, as UCI's clocks
// show it: the time the GUI charged for the engine's last move (the clock
// then, plus the increment, less the clock now) less the time the engine
// took to answer.  lag is the running estimate, which follows a larger
// sample at once and lets a smaller one bring it down by a quarter a move;
// a sample below 0 or above a second (a new control period, a GUI's
// rounding) is no sample.  Returns the new estimate; the clock plan uses it
// in place of the move overhead when it is larger.
int64_t observeClockLag(int64_t lag, int64_t previousClock, int64_t increment, int64_t answered,
                        int64_t clock);
// A new game: the clocks' lag is measured afresh.
void forgetClockLag();

}  // namespace varno
