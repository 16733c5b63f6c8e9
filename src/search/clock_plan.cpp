// The clock plan: the time of one move on a clock the GUI keeps.
//
// A reserve of a few move overheads is never planned on (a short clock
// then grows back by its increments); what is left beyond it is shared out
// over a horizon of moves: the moves to go until the next control (at most
// fifty), or in sudden death an expected number of moves left that shrinks
// as the game goes on.  The pool for the horizon is that time with the
// increments still to come, less the overhead every one of those moves
// loses in transit; the optimum is an even share of the pool.  In sudden
// death no move plans on more than a fifth of the time and the next
// increment, with moves to go no more than half of them, so a clock that
// runs short shrinks geometrically and never runs out.  The maximum lets a
// hard move take a few optimums, but leaves a fifth of the time beyond the
// reserve.  The first iteration may take up to half a very short clock.
#include <algorithm>
#include <cmath>

#include "search/clock_plan.h"

namespace varno {

namespace {

constexpr int32_t LONGEST_HORIZON = 50;          // moves to go beyond this plan as this many
constexpr int32_t SUDDEN_DEATH_MOVES = 32;       // expected moves left at the start
constexpr int32_t SUDDEN_DEATH_FEWEST = 16;      // ... and at least, however long the game
constexpr int32_t PLIES_PER_MOVE_LESS = 6;       // one move less expected every six plies
constexpr int64_t SUDDEN_DEATH_SHARE = 5;        // the optimum: at most a fifth of the clock
constexpr int64_t CONTROL_SHARE = 2;             // ... with moves to go, at most half of it
constexpr int64_t MAXIMUM_OPTIMUMS = 5;          // the maximum: a few optimums,
constexpr int64_t RESERVE_SHARE = 5;             // but a fifth of the clock stays
constexpr int64_t FIRST_ITERATION_ROOM = 5000;   // a two-ply iteration takes far less
constexpr int64_t RESERVE_OVERHEADS = 8;         // never planned: a few overheads, for the
                                                 // machine's hiccups on a short clock

constexpr double CHANGE_WEIGHT = 0.4;            // per new best move (decaying count)
constexpr double MOST_CHANGES = 4.0;
constexpr double DROP_WEIGHT = 2.0;              // per pawn the score has dropped
constexpr double MOST_DROP_FACTOR = 1.0;         // a drop at most doubles the target
constexpr int64_t NEXT_ITERATION_GROWTH = 2;     // the next iteration takes at least twice as long

int32_t expectedMovesLeft(int32_t gamePly) {
    return std::max(SUDDEN_DEATH_FEWEST, SUDDEN_DEATH_MOVES - std::max(gamePly, 0) / PLIES_PER_MOVE_LESS);
}

}  // namespace

ClockPlan planClock(int64_t timeLeft, int64_t increment, int32_t movesToGo, int32_t gamePly,
                    int64_t overhead) {
    const int64_t usable = timeLeft - overhead;
    if (usable <= 0) return ClockPlan{0, 0};
    // However short the clock, the first iteration gets the time it needs
    // when half the clock holds it.
    const int64_t firstIteration = std::min(FIRST_ITERATION_ROOM, usable / 2);
    const int64_t plannable = usable - RESERVE_OVERHEADS * overhead;
    if (plannable <= 0) return ClockPlan{0, firstIteration};
    const bool control = movesToGo > 0;
    const int64_t horizon = control ? std::min(movesToGo, LONGEST_HORIZON) : expectedMovesLeft(gamePly);
    const int64_t increment0 = std::max<int64_t>(increment, 0);
    const int64_t pool = std::max<int64_t>(plannable + (increment0 - overhead) * (horizon - 1), 0);
    const int64_t share = control ? CONTROL_SHARE : SUDDEN_DEATH_SHARE;
    const int64_t optimum = std::min(pool / horizon, (plannable + increment0) / share);
    const int64_t maximum = std::min(optimum * MAXIMUM_OPTIMUMS, plannable - plannable / RESERVE_SHARE);
    return ClockPlan{optimum, std::max(maximum, firstIteration)};
}

int64_t planTarget(const ClockPlan& plan, float changes, float scoreDrop) {
    const double changeFactor = 1.0 + CHANGE_WEIGHT * std::clamp<double>(changes, 0.0, MOST_CHANGES);
    const double dropFactor = 1.0 + std::clamp<double>(DROP_WEIGHT * scoreDrop, 0.0, MOST_DROP_FACTOR);
    const double target = static_cast<double>(plan.optimum) * changeFactor * dropFactor;
    return std::min<int64_t>(std::llround(target), plan.maximum);
}

bool planEndsSearch(const ClockPlan& plan, int64_t elapsed, int64_t lastIteration, float changes,
                    float scoreDrop) {
    if (elapsed >= planTarget(plan, changes, scoreDrop)) return true;
    return elapsed + NEXT_ITERATION_GROWTH * lastIteration > plan.maximum;
}

std::atomic<bool> clockPlanActive{false};
RelaxedAtomic<int64_t> planOptimum = 0, planMaximum = 0, planStart = 0;

void startClockPlan(const ClockPlan& plan, int64_t start) {
    planOptimum = plan.optimum;
    planMaximum = plan.maximum;
    planStart = start;
    clockPlanActive.store(true, std::memory_order_release);
}

void endClockPlan() { clockPlanActive.store(false); }

ClockPlan runningClockPlan() { return ClockPlan{planOptimum, planMaximum}; }

}  // namespace varno
