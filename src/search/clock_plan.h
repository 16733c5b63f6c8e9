// The clock plan of a search on a game clock that the GUI keeps (UCI's
// "go wtime ..."): how long this move should take (the optimum) and may
// take at most (the maximum), and the tests the root search makes against
// them.  Times in microseconds.
#pragma once

#include <atomic>
#include <cstdint>

#include "position/relaxed_atomic.h"

namespace varno {

struct ClockPlan {
    int64_t optimum;   // the time to aim at when the best move stays
    int64_t maximum;   // never more, whatever happens in the search
};

// The plan for one move from the time left on the clock, the increment per
// move, the moves to go until the next control (0: sudden death, when an
// expected number of moves left stands in) and the game's ply; overhead is
// what the GUI loses per move in transit (the "Move Overhead" option).
// With nothing left beyond the overhead both times are 0: the engine
// answers at once.
ClockPlan planClock(int64_t timeLeft, int64_t increment, int32_t movesToGo, int32_t gamePly,
                    int64_t overhead);

// How far the search of this move should go, from what the iterations so
// far have shown: the optimum grows when the best move keeps changing
// (changes: a decaying count of new best moves) and when the score drops
// (scoreDrop in pawns, from the last iteration or the last search), never
// beyond the maximum.
int64_t planTarget(const ClockPlan& plan, float changes, float scoreDrop);
// After a completed iteration: true when the search is to end, because its
// target is reached or because the next iteration, taking about
// nextIterationGrowth times the last one, would not end before the maximum.
bool planEndsSearch(const ClockPlan& plan, int64_t elapsed, int64_t lastIteration, float changes,
                    float scoreDrop);

// The plan of the running search, written by the main thread before the
// search starts (or, after a ponder hit, while it runs) and read by the root
// search.  Inactive: the search has no clock plan (analysis, a fixed time
// per move, xboard's clocks, a ponder search before its hit).  The plan's
// times run from planStart, a clockMicros reading: the "go" or the hit.
extern std::atomic<bool> clockPlanActive;   // set last, with release
extern RelaxedAtomic<int64_t> planOptimum, planMaximum, planStart;
void startClockPlan(const ClockPlan& plan, int64_t start);
void endClockPlan();
// The running plan as a record.
ClockPlan runningClockPlan();

}  // namespace varno
