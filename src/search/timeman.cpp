// Time management: the wall clock, three clocks (Black, no clock, White;
// indexed by the running colour + 1), the soft and hard limits of the next
// search, and the node time that replaces the wall clock after "nps".
#include <algorithm>
#include <sys/time.h>

#include "position/relaxed_atomic.h"
#include "position/settings.h"
#include "position/units.h"
#include "search/threads.h"
#include "search/timeman.h"

namespace varno {

// Written by whichever thread runs the time step (the search thread when it
// starts, the main thread on "go" and moves) while the other may read them.
RelaxedAtomic<int64_t> remainingTime[3];
RelaxedAtomic<int32_t> movesToGo[3];
RelaxedAtomic<int> runningClock;
RelaxedAtomic<double> lastClockReading;
std::atomic<int64_t> softTimeLimit{0}, hardTimeLimit{0}, searchStartTime{0};
std::atomic<int64_t> thinkingStartTime{0};

int64_t searchNodeRate = 0;
RelaxedAtomic<uint64_t> searchNodeDeadline = 0;
RelaxedAtomic<int64_t> nodeTimeSpent = 0;

int64_t clockMicros() {
    timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<int64_t>(tv.tv_sec) * 1000000 + tv.tv_usec;
}

int64_t nodeTime(uint64_t nodes, int64_t rate) {
    return static_cast<int64_t>(static_cast<long double>(nodes) * 1000000.0L / static_cast<long double>(rate));
}

uint64_t nodesInTime(int64_t micros, int64_t rate) {
    if (micros <= 0) return 0;
    long double nodes = static_cast<long double>(micros) * static_cast<long double>(rate) / 1000000.0L;
    // Years at a trillion nodes a second would not fit: no search gets there.
    constexpr long double MOST_NODES = 1e18L;
    return static_cast<uint64_t>(std::min(nodes, MOST_NODES));
}

int64_t searchElapsed(const SearchRecord* t) {
    if (searchNodeRate == 0) return clockMicros() - searchStartTime;
    return nodeTime(t->moves + t->qMoves, searchNodeRate);
}

bool hardTimeUp(SearchRecord* t) {
    const int64_t hard = hardTimeLimit;
    if (hard != 0 && searchElapsed(t) > hard + TIME_ALLOWANCE) return true;
    return nodeDeadlinePassed(t);
}

// What the time step reads as "now": the wall clock, or on node time the
// node time searched so far (the clocks stand still between searches).
static int64_t clockReading() { return settings.nodeRate != 0 ? nodeTimeSpent.load() : clockMicros(); }

void setNodeRate(int64_t rate) {
    settings.nodeRate = rate;
    lastClockReading = static_cast<double>(clockReading());
}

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
    int64_t now = clockReading();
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

    // A fixed time per move leaves the search to the move time guard: the
    // clocks know nothing of it.
    if (settings.moveTime != 0) {
        softTimeLimit = 0;
        hardTimeLimit = 0;
        return;
    }
    long double left = static_cast<long double>(remainingTime[runningClock + 1]);
    // A control of a negative number of moves ("level -1 ...") would leave
    // nothing or less to divide by.
    long double movesLeft = std::max(static_cast<long double>(movesToGo[runningClock + 1]) + 1, 1.0L);
    softTimeLimit = static_cast<int64_t>(left * 0.5L / movesLeft);
    hardTimeLimit = static_cast<int64_t>(left * 2 / movesLeft);
}

}  // namespace varno
