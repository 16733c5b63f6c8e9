// The clock plan: its arithmetic (clock, increment, moves to go, game ply,
// overhead -> optimum, maximum), the target and the end of the iterations,
// and what a running plan does to a search.  No test here reads the time
// a search took: the plans are either generous or empty.
#include "book/book_file.h"
#include "search/clock_plan.h"
#include "search/iterate.h"
#include "search/search_record.h"
#include "search/threads.h"
#include "search/timeman.h"
#include "search/ttable.h"
#include "search_fixture.h"

using namespace search_test;
using varno::ClockPlan;
using varno::planClock;

namespace {

constexpr int64_t MS = 1000;
constexpr int64_t S = 1000000;
constexpr int64_t OVERHEAD = 10 * MS;   // the default "Move Overhead"

struct PlanCase {
    int64_t timeLeft, increment;
    int32_t movesToGo, gamePly;
    int64_t overhead;
    int64_t optimum, maximum;
};

TEST(ClockPlanArithmetic, OptimumAndMaximumFromTheClock) {
    const PlanCase cases[] = {
        // Nothing beyond the overhead: answer at once.
        {10 * MS, 0, 0, 14, OVERHEAD, 0, 0},
        {10 * MS, 10 * MS, 0, 14, OVERHEAD, 0, 0},
        {5 * MS, 0, 0, 14, OVERHEAD, 0, 0},
        {0, 0, 0, 14, OVERHEAD, 0, 0},
        {-50 * MS, 0, 0, 14, OVERHEAD, 0, 0},
        // Too little for more than the first iteration, which gets up to
        // 5 ms or half the clock.
        {30 * MS, 0, 0, 14, OVERHEAD, 0, 5 * MS},
        {14 * MS, 0, 0, 14, OVERHEAD, 0, 2 * MS},
        {10 * MS, 0, 0, 14, 0, 333, 5 * MS},
        // Sudden death: 32 moves expected at the start, one less every six
        // plies, never fewer than 16; eight overheads are never planned on.
        {1 * S, 10 * MS, 0, 0, OVERHEAD, 28437, 142185},
        {60 * S, 0, 0, 14, OVERHEAD, 1987333, 9936665},
        {60 * S, 0, 0, 200, OVERHEAD, 3735000, 18675000},
        {300 * S, 2 * S, 0, 14, OVERHEAD, 11920666, 59603330},
        // A short clock whose increment only pays for the overhead: the
        // reserve of eight overheads is left alone.
        {100 * MS, 10 * MS, 0, 100, OVERHEAD, 625, 5 * MS},
        {50 * MS, 10 * MS, 0, 100, OVERHEAD, 0, 5 * MS},
        {200 * MS, 100 * MS, 0, 100, OVERHEAD, 42000, 88000},
        // ... and with a lag of 40 ms in place of the overhead: the reserve
        // takes all but the first iteration's time.
        {200 * MS, 100 * MS, 0, 100, 40 * MS, 0, 5 * MS},
        // A large increment on a small clock: at most a fifth of the time
        // beyond the reserve and of the next increment, a fifth of it kept.
        {1 * S, 2 * S, 0, 14, OVERHEAD, 582000, 728000},
        {10 * S, 2 * S, 0, 14, OVERHEAD, 2254000, 7928000},
        // Moves to go: an even share, at most half the clock, fifty moves
        // at the most.
        {10 * S, 0, 1, 14, OVERHEAD, 4955000, 7928000},
        {60 * S, 0, 10, 14, OVERHEAD, 5982000, 29910000},
        {60 * S, 0, 100, 14, OVERHEAD, 1188400, 5942000},
        // A slow network's overhead costs every move to come.
        {60 * S, 0, 0, 14, 1 * S, 733333, 3666665},
    };
    for (const PlanCase& c : cases) {
        const ClockPlan plan = planClock(c.timeLeft, c.increment, c.movesToGo, c.gamePly, c.overhead);
        EXPECT_EQ(plan.optimum, c.optimum) << c.timeLeft << " " << c.increment << " " << c.movesToGo;
        EXPECT_EQ(plan.maximum, c.maximum) << c.timeLeft << " " << c.increment << " " << c.movesToGo;
        EXPECT_LE(plan.optimum, plan.maximum);
        EXPECT_LE(plan.maximum, std::max<int64_t>(c.timeLeft - c.overhead, 0));
    }
}

// A sudden-death game played at the plan's maximum every move, each move
// losing the whole overhead in transit, never runs out while the increment
// pays for the overhead: the maximum leaves a fifth of the clock.
TEST(ClockPlanArithmetic, ASuddenDeathGameAtTheMaximumNeverRunsOut) {
    for (int64_t increment : {OVERHEAD, 100 * MS}) {
        int64_t clock = 1 * S;
        for (int32_t ply = 0; ply < 400; ply += 2) {
            const ClockPlan plan = planClock(clock, increment, 0, ply, OVERHEAD);
            clock -= plan.maximum + OVERHEAD;
            ASSERT_GT(clock, 0) << increment << " " << ply;
            clock += increment;
        }
    }
}

TEST(ClockPlanTarget, GrowsWithNewBestMovesAndADroppingScoreUpToTheMaximum) {
    const ClockPlan plan{1 * S, 4 * S};
    EXPECT_EQ(varno::planTarget(plan, 0.0f, 0.0f), 1 * S);
    EXPECT_EQ(varno::planTarget(plan, 0.0f, -0.5f), 1 * S);   // a rising score changes nothing
    EXPECT_EQ(varno::planTarget(plan, 1.0f, 0.0f), 1400000);
    EXPECT_EQ(varno::planTarget(plan, 4.0f, 0.0f), 2600000);
    EXPECT_EQ(varno::planTarget(plan, 10.0f, 0.0f), 2600000);
    EXPECT_EQ(varno::planTarget(plan, 0.0f, 0.25f), 1500000);
    EXPECT_EQ(varno::planTarget(plan, 0.0f, 3.0f), 2 * S);
    EXPECT_EQ(varno::planTarget(plan, 4.0f, 3.0f), 4 * S);    // 5.2 s, cut to the maximum
}

TEST(ClockPlanTarget, IterationsEndAtTheTargetOrWhenTheNextCannotFinish) {
    const ClockPlan plan{1 * S, 4 * S};
    EXPECT_FALSE(varno::planEndsSearch(plan, 900 * MS, 300 * MS, 0.0f, 0.0f));
    EXPECT_TRUE(varno::planEndsSearch(plan, 1 * S, 300 * MS, 0.0f, 0.0f));
    EXPECT_FALSE(varno::planEndsSearch(plan, 1 * S, 300 * MS, 1.0f, 0.0f));    // a new best move
    EXPECT_FALSE(varno::planEndsSearch(plan, 1 * S, 300 * MS, 0.0f, 0.25f));   // a dropping score
    // 0.9 s spent, the last iteration took 0.6 s: the next ends near 2.1 s.
    EXPECT_FALSE(varno::planEndsSearch(plan, 900 * MS, 600 * MS, 0.0f, 0.0f));
    EXPECT_TRUE(varno::planEndsSearch(ClockPlan{1 * S, 2 * S}, 900 * MS, 600 * MS, 0.0f, 0.0f));
    // No time at all: the first iteration ends the search.
    const ClockPlan empty = planClock(10 * MS, 0, 0, 14, OVERHEAD);
    EXPECT_TRUE(varno::planEndsSearch(empty, 0, 0, 0.0f, 0.0f));
}

// --- A running plan ----------------------------------------------------------------

const char* const MIDDLEGAME = "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8";
constexpr int FULL_DEPTH = 16384;

class RunningPlan : public ::testing::Test {
protected:
    void SetUp() override {
        prepareSearch(MIDDLEGAME);
        varno::bookDisabled = true;
    }
    void TearDown() override { varno::endClockPlan(); }
};

// An optimum of 0 with time to spare: the first iteration is searched to its
// end, and none after it.
TEST_F(RunningPlan, AnOptimumOfNothingEndsTheSearchAfterTheFirstIteration) {
    varno::startClockPlan(ClockPlan{0, 3600 * S}, varno::clockMicros());
    varno::iterate(FULL_DEPTH);
    EXPECT_EQ(varno::reportedDepth(&varno::mainSearch), varno::FIRST_ITERATION_DEPTH);
    EXPECT_FALSE(varno::mainSearch.stopped);
    EXPECT_FALSE(varno::isNoMove(varno::mainSearch.bestMove));
}

// A clock spent before the search starts: with no move for the root in the
// table, no iteration beyond the first, and still a move.
TEST_F(RunningPlan, ASpentClockSearchesNoIterationBeyondTheFirst) {
    varno::startClockPlan(planClock(10 * MS, 0, 0, 14, OVERHEAD), varno::clockMicros() - 1);
    varno::iterate(FULL_DEPTH);
    EXPECT_EQ(varno::reportedDepth(&varno::mainSearch), varno::FIRST_ITERATION_DEPTH);
    EXPECT_FALSE(varno::isNoMove(varno::mainSearch.bestMove));
}

// With the root's move in the table (an earlier search met the position
// below its root) a spent clock, or a plan with no time beyond the first
// iteration, is answered with it, and nothing is searched; without a clock
// plan the same search ignores the entry.
TEST_F(RunningPlan, ASpentClockTakesTheTablesMoveForTheRoot) {
    const varno::Move stored = findMove("h2h3");   // a move no search here prefers
    varno::hashStore(P(), 3 * varno::ONE_PLY, 0.1f, -1.0f, 1.0f, stored, false);
    for (const ClockPlan& plan : {ClockPlan{0, 0}, ClockPlan{0, 3600 * S}}) {
        varno::beginSearch(varno::DEFAULT_ROOT_OPTIONS);
        varno::startClockPlan(plan, varno::clockMicros() - 1);
        varno::iterate(FULL_DEPTH);
        EXPECT_TRUE(varno::sameMove(varno::mainSearch.bestMove, stored)) << coordinate(varno::mainSearch.bestMove);
        EXPECT_EQ(varno::searchNodes(), 0u);
    }
    varno::endClockPlan();
    varno::beginSearch(varno::DEFAULT_ROOT_OPTIONS);
    varno::iterate(2 * varno::ONE_PLY);
    EXPECT_FALSE(varno::sameMove(varno::mainSearch.bestMove, stored)) << coordinate(varno::mainSearch.bestMove);
}

// A generous plan leaves a search of a given depth as it is.
TEST_F(RunningPlan, AGenerousPlanChangesNoSearch) {
    varno::iterate(4 * varno::ONE_PLY);
    const varno::Move unplanned = varno::mainSearch.bestMove;
    const uint64_t nodes = varno::searchNodes();
    const int depth = varno::reportedDepth(&varno::mainSearch);
    prepareSearch(MIDDLEGAME);
    varno::startClockPlan(ClockPlan{3600 * S, 3600 * S}, varno::clockMicros());
    varno::iterate(4 * varno::ONE_PLY);
    EXPECT_TRUE(varno::sameMove(varno::mainSearch.bestMove, unplanned));
    EXPECT_EQ(varno::searchNodes(), nodes);
    EXPECT_EQ(varno::reportedDepth(&varno::mainSearch), depth);
}

}  // namespace
