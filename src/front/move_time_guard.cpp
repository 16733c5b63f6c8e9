// A search must never overstep the clock that the GUI keeps.  The time
// limits of the search (two seconds of allowance on top of each limit, the
// whole remaining time with one move to go, "level 0 1 0" read as one
// second, a fixed time per move giving no limit at all) can all take
// longer than the GUI's clock allows, so the main thread also watches every
// search of the engine's own move and stops it once it has used its share of
// the time the clock really has left:
// - while the search's own soft limit (with its allowance) fits into an even
//   share of the clock over the moves still to go, the search's limits stand,
//   unless the hard limit would take more than a quarter of the clock: so at
//   40 moves in 5 minutes or slower the guard stays out of the way until the
//   clock runs short;
// - in faster games the share of one move is that even share;
// - with a fixed time per move ("st") the time of the move is the GUI's
//   time when it sends one, else the time "st" gave: 60 % of it;
// - UCI's "go movetime" gets all of its time but a small margin;
// - UCI's clock ("go wtime ...") is the clock plan's: the guard stops the
//   search at the plan's maximum.
// Whatever the share, no move takes longer than the GUI's clock less the
// move overhead: with nothing left the share is 0 and the engine answers
// at once with the best move it has.
// A fixed time per move is forfeited if the move comes a few milliseconds
// late, hence the margin (it once covered the input loop's wait of 0.1 s,
// which a watched search no longer has).  The move (UCI's "bestmove") goes
// out the moment the search ends: the search thread wakes the input loop.
//
// On node time ("nps") the share is measured in node time, which has no
// delay to allow for: the search itself stops at the deadline, which the
// guard hands it in place of watching the wall clock.
#include <algorithm>

#include "front/move_time_guard.h"
#include "front/search_thread.h"
#include "front/uci.h"
#include "position/relaxed_atomic.h"
#include "position/settings.h"
#include "position/units.h"
#include "search/clock_plan.h"
#include "search/threads.h"
#include "search/timeman.h"

namespace varno {

int64_t guiTimeLeft = -1;

void forgetGuiClock() { guiTimeLeft = -1; }

constexpr int64_t BEHIND_THE_SEARCH = 200000;      // the search's own test comes first
constexpr int64_t QUARTER = 4;
constexpr int64_t PER_MOVE_SHARE_PERCENT = 60;     // of a fixed time per move
constexpr int64_t ANNOUNCE_MARGIN = 120000;        // the loop's wait, and some
constexpr int64_t SHORTEST_BUDGET = 20000;         // a first iteration fits, if the clock has it
constexpr int64_t UCI_MARGIN_SHARE = 10;           // a tenth of "movetime",
constexpr int64_t UCI_SHORTEST_MARGIN = 5000;      // but at least the loop's wait
constexpr int64_t UCI_LONGEST_MARGIN = 50000;
constexpr int64_t NODE_TIME_MARGIN_SHARE = 50;     // the nodes after the deadline

int64_t moveOverhead = MOVE_OVERHEAD_DEFAULT_MS * MICROS_PER_MILLI;

void setMoveOverheadMilliseconds(int64_t ms) {
    moveOverhead = std::clamp<int64_t>(ms, 0, MOVE_OVERHEAD_LARGEST_MS) * MICROS_PER_MILLI;
}

int moveOverheadMilliseconds() { return static_cast<int>(moveOverhead / MICROS_PER_MILLI); }

// The most a move may take on a clock with timeLeft: all of it but the
// overhead, and never less than nothing.
static int64_t insideTheClock(int64_t budget, int64_t timeLeft, int64_t overhead) {
    return std::min(budget, std::max<int64_t>(timeLeft - overhead, 0));
}

int64_t moveTimeBudget(int64_t timeLeft, int32_t movesToGo, int64_t soft, int64_t hard, bool perMove,
                       int64_t overhead) {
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
    return insideTheClock(std::max(budget, SHORTEST_BUDGET), timeLeft, overhead);
}

int64_t uciMoveTimeBudget(int64_t moveTime, int64_t overhead, int64_t clock) {
    int64_t margin = std::clamp(moveTime / UCI_MARGIN_SHARE, UCI_SHORTEST_MARGIN, UCI_LONGEST_MARGIN);
    int64_t budget = std::max(moveTime - std::max(margin, overhead), moveTime / 2);
    return clock >= 0 ? insideTheClock(budget, clock, overhead) : budget;
}

int64_t uciClockLeft = -1;

// The share of the time the search of this move may use.  On node time a
// fixed time per move is used up to a fiftieth, for the nodes that a search
// still visits after its deadline.
static int64_t currentMoveBudget() {
    int clock = runningClock + 1;
    int64_t moveTime = settings.moveTime;
    if (moveTime == 0) {
        int64_t timeLeft = guiTimeLeft >= 0 ? guiTimeLeft : remainingTime[clock].load();
        return moveTimeBudget(timeLeft, movesToGo[clock], softTimeLimit, hardTimeLimit, false, moveOverhead);
    }
    if (guiTimeLeft >= 0) moveTime = guiTimeLeft;
    if (settings.nodeRate != 0) return moveTime - moveTime / NODE_TIME_MARGIN_SHARE;
    if (uciMode) return uciMoveTimeBudget(moveTime, moveOverhead, uciClockLeft);
    return moveTimeBudget(moveTime, movesToGo[clock], softTimeLimit, hardTimeLimit, true, moveOverhead);
}

static int64_t guardDeadline = 0;   // 0: no deadline to watch
// A search of the engine's move is running under the guard (until the input
// loop finds it ended).
static bool watching = false;

void armMoveTimeGuard() {
    guardDeadline = 0;
    searchNodeDeadline = 0;
    int32_t mode = settings.mode;
    watching = mode == MODE_NORMAL || mode == MODE_AUTOPLAY;
    if (!watching) return;
    // UCI's clock: the plan's maximum, from the "go" (or the ponder hit).
    if (clockPlanActive.load()) {
        guardDeadline = planStart + planMaximum;
        return;
    }
    int64_t budget = currentMoveBudget();
    int64_t rate = settings.nodeRate;
    if (rate != 0) searchNodeDeadline = std::max<uint64_t>(nodesInTime(budget, rate), 1);
    else guardDeadline = clockMicros() + budget;
}

void disarmMoveTimeGuard() {
    guardDeadline = 0;
    watching = false;
}

// Past the deadline the stop is raised at every check until the search has
// ended: a search woken but not yet started clears the flag when it starts,
// and must still be stopped.
void checkMoveTimeGuard() {
    if (guardDeadline == 0 || clockMicros() < guardDeadline) return;
    int32_t mode = settings.mode;
    if ((mode == MODE_NORMAL || mode == MODE_AUTOPLAY) && !isSearchIdle()) raiseSearchStop();
    else guardDeadline = 0;
}

int64_t moveTimeGuardLeft() { return guardDeadline == 0 ? -1 : guardDeadline - clockMicros(); }

constexpr int INPUT_WAIT_MS = 100;
// While the engine's move is being searched the loop looks for its end every
// few milliseconds, so that a move due within a fraction of a second ("st
// 0.1") is announced at once and not up to 0.1 s later.
constexpr int WATCHING_WAIT_MS = 5;

int inputWaitMilliseconds() {
    if (!watching) return INPUT_WAIT_MS;
    if (isSearchIdle()) {
        // Idle with its flag set, the search has a result for the loop.
        if (searchFinished.load()) return 0;
        watching = false;
        return INPUT_WAIT_MS;
    }
    if (guardDeadline == 0) return WATCHING_WAIT_MS;
    int64_t left = (guardDeadline - clockMicros()) / 1000 + 1;
    return static_cast<int>(std::clamp<int64_t>(left, 1, WATCHING_WAIT_MS));
}

}  // namespace varno
