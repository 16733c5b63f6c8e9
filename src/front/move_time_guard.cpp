// A search must never overstep the clock that the GUI keeps.  The time
// limits of the search (two seconds of allowance on top of each limit, the
// whole remaining time with one move to go, "level 0 1 0" read as one
// second, "st" followed by "time" giving no limit at all) can all take
// longer than the GUI's clock allows, so the main thread also watches every
// search of the engine's own move and stops it once it has used its share of
// the time the clock really has left:
// - while the search's own soft limit (with its allowance) fits into an even
//   share of the clock over the moves still to go, the search's limits stand,
//   unless the hard limit would take more than a quarter of the clock: so at
//   40 moves in 5 minutes or slower the guard stays out of the way until the
//   clock runs short;
// - in faster games the share of one move is that even share;
// - after "st" the GUI's time is that of this one move: 60 % of it.
// The GUI reads a move up to 0.1 s after the search has stopped (the input
// loop's wait), and a fixed time per move is forfeited if the move comes a
// few milliseconds late, hence the margin.
#include <algorithm>

#include "front/front.h"
#include "front/move_time_guard.h"
#include "search/search.h"

namespace varno {

int64_t guiTimeLeft = -1;
bool fixedTimePerMove = false;

constexpr int64_t BEHIND_THE_SEARCH = 200000;      // the search's own test comes first
constexpr int64_t QUARTER = 4;
constexpr int64_t PER_MOVE_SHARE_PERCENT = 60;     // of a fixed time per move
constexpr int64_t ANNOUNCE_MARGIN = 120000;        // the loop's wait, and some
constexpr int64_t SHORTEST_BUDGET = 20000;         // a first iteration always fits

int64_t moveTimeBudget(int64_t timeLeft, int32_t movesToGo, int64_t soft, int64_t hard, bool perMove) {
    int64_t budget;
    if (perMove) {
        budget = timeLeft / 100 * PER_MOVE_SHARE_PERCENT - ANNOUNCE_MARGIN;
    } else {
        int64_t evenShare = timeLeft / (std::max(movesToGo, 0) + 1);
        if (soft + TIME_ALLOWANCE <= evenShare)
            budget = std::min(hard + TIME_ALLOWANCE + BEHIND_THE_SEARCH, timeLeft / QUARTER - ANNOUNCE_MARGIN);
        else
            budget = evenShare - ANNOUNCE_MARGIN;
    }
    return std::max(budget, SHORTEST_BUDGET);
}

static int64_t guardDeadline = 0;   // 0: no search to watch

void armMoveTimeGuard() {
    int32_t mode = settings.mode;
    if (mode != MODE_NORMAL && mode != MODE_AUTOPLAY) {
        guardDeadline = 0;
        return;
    }
    int clock = runningClock + 1;
    int64_t timeLeft = guiTimeLeft >= 0 ? guiTimeLeft : remainingTime[clock].load();
    guardDeadline = clockMicros() + moveTimeBudget(timeLeft, movesToGo[clock], softTimeLimit,
                                                   hardTimeLimit, fixedTimePerMove && guiTimeLeft >= 0);
}

void disarmMoveTimeGuard() { guardDeadline = 0; }

void checkMoveTimeGuard() {
    if (guardDeadline == 0 || clockMicros() < guardDeadline) return;
    guardDeadline = 0;
    int32_t mode = settings.mode;
    if ((mode == MODE_NORMAL || mode == MODE_AUTOPLAY) && !isSearchIdle()) abortSearch.store(1);
}

constexpr int INPUT_WAIT_MS = 100;

int inputWaitMilliseconds() {
    if (guardDeadline == 0) return INPUT_WAIT_MS;
    int64_t left = (guardDeadline - clockMicros()) / 1000 + 1;
    return static_cast<int>(std::clamp<int64_t>(left, 1, INPUT_WAIT_MS));
}

}  // namespace varno
