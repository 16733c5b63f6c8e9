// Time management: three clocks (Black, no clock, White; indexed by the
// running colour + 1) and the soft and hard limits of the next search.
#include <algorithm>

#include "front/front.h"
#include "search/search.h"

namespace varno {

// Written by whichever thread runs the time step (the search thread when it
// starts, the main thread on "go" and moves) while the other may read them.
RelaxedAtomic<int64_t> remainingTime[3];
RelaxedAtomic<int32_t> movesToGo[3];
RelaxedAtomic<int> runningClock;
RelaxedAtomic<double> lastClockReading;
std::atomic<int64_t> softTimeLimit{0}, hardTimeLimit{0}, searchStartTime{0};
std::atomic<int64_t> thinkingStartTime{0};

void resetClocks() {
    for (int i = 0; i < 3; i++) {
        remainingTime[i] = settings.baseTime[i];
        movesToGo[i] = settings.movesPerControl[i];
    }
    runningClock = 0;
}

// Charges the time since the last step to the clock that was running, starts
// the clock of the side to move and derives the limits from it.  Done in long
// double; every conversion back to an integer truncates toward zero.
void timeStep() { timeStepForSide(position.sideToMove); }

void timeStepForSide(int side) {
    int64_t now = clockMicros();
    int i = runningClock + 1;
    if (--movesToGo[i] == 0) {
        remainingTime[i] += settings.baseTime[i];
        movesToGo[i] = settings.movesPerControl[i];
    }
    remainingTime[i] = static_cast<int64_t>(static_cast<long double>(remainingTime[i]) +
                                            lastClockReading - static_cast<long double>(now));

    bool idle = settings.mode == MODE_FORCE || settings.mode == MODE_ANALYZE;
    runningClock = idle ? 0 : side;
    lastClockReading = static_cast<double>(now);

    long double left = static_cast<long double>(remainingTime[runningClock + 1]);
    // A control of a negative number of moves ("level -1 ...") would leave
    // nothing or less to divide by.
    long double movesLeft = std::max(static_cast<long double>(movesToGo[runningClock + 1]) + 1, 1.0L);
    softTimeLimit = static_cast<int64_t>(left * 0.5L / movesLeft);
    hardTimeLimit = static_cast<int64_t>(left * 2 / movesLeft);
}

}  // namespace varno
