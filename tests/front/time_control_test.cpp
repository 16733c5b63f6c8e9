// "level" and "time": the base times and moves per control they set.
#include <gtest/gtest.h>

#include "front/commands_settings.h"
#include "front/interpret.h"
#include "front/move_time_guard.h"
#include "front/uci_go.h"
#include "position/settings.h"
#include "search/timeman.h"
#include "interpreter_driver.h"

using namespace varno;

namespace {

struct LevelCase {
    const char* moves;
    const char* time;
    int64_t baseTime;
    int32_t movesPerControl;
    int64_t levelSeconds;
};

class TimeControl : public ::testing::Test {
protected:
    void SetUp() override { saved = settings; }
    void TearDown() override { settings = saved; }
    EngineSettings saved;
};

TEST_F(TimeControl, LevelSetsBothColoursAndResetsTheClocks) {
    const LevelCase cases[] = {
        {"40", "5", 300000000, 40, -1},
        {"0", "2:30", 2000000, 40, 30},       // two minutes or less count as seconds
        {"40", "10:30", 630000000, 40, 30},
        {"0", "0", 1000000, 40, -1},          // no time means one (second)
        {"30", "3", 180000000, 30, -1},
    };
    for (const LevelCase& c : cases) {
        levelCommand(c.moves, c.time, "0");
        EXPECT_EQ(settings.baseTime[0], c.baseTime) << c.moves << " " << c.time;
        EXPECT_EQ(settings.baseTime[2], c.baseTime) << c.moves << " " << c.time;
        EXPECT_EQ(settings.baseTime[1], 1000000000000000LL);
        EXPECT_EQ(settings.movesPerControl[0], c.movesPerControl);
        EXPECT_EQ(settings.movesPerControl[2], c.movesPerControl);
        EXPECT_EQ(levelSeconds, c.levelSeconds);
        EXPECT_EQ(remainingTime[0], c.baseTime);
        EXPECT_EQ(remainingTime[2], c.baseTime);
        EXPECT_EQ(movesToGo[2], c.movesPerControl);
        EXPECT_EQ(runningClock, 0);
    }
}

TEST_F(TimeControl, LevelWithAMissingArgumentForgetsTheLastLevel) {
    levelCommand("40", "5", "0");
    levelCommand("40", "5", nullptr);
    EXPECT_EQ(levelMoves, 0);
    EXPECT_EQ(levelTime, 0);
    EXPECT_EQ(levelSeconds, -1);
    EXPECT_EQ(settings.baseTime[0], 300000000);   // unchanged
}

TEST_F(TimeControl, TimeEarlyInTheGameOnlyResetsTheClocksAndShortTimeSwitchesToSeconds) {
    levelCommand("40", "5", "0");
    wordCounter = 0;
    remainingTime[2] = 1;
    timeCommand(30000);
    EXPECT_EQ(settings.baseTime[0], 300000000);
    EXPECT_EQ(settings.baseTime[2], 300000000);
    EXPECT_EQ(remainingTime[2], 300000000);
    timeCommand(5000);
    EXPECT_EQ(settings.baseTime[0], 5000000);
    EXPECT_EQ(settings.baseTime[2], 5000000);
    EXPECT_EQ(remainingTime[0], 5000000);
}

TEST_F(TimeControl, TimePastTheControlRecomputesTheBaseTimes) {
    levelCommand("2", "5", "0");
    wordCounter = 10;                          // h = 5 > 2 moves
    timeCommand(30000);
    EXPECT_EQ(settings.baseTime[0], 5 * 36000000LL);
    EXPECT_EQ(settings.movesPerControl[2], 2);
    levelCommand("2", "5:30", "0");
    timeCommand(30000);
    EXPECT_EQ(settings.baseTime[2], 5 * 2800000000LL + 30 * 60000000LL);
}

TEST_F(TimeControl, TwoSecondLevelsGiveEightSecondsOnTime) {
    levelCommand("40", "2", "0");
    timeCommand(30000);
    EXPECT_EQ(settings.baseTime[0], 8000000);
    levelCommand("40", "1", "0");
    timeCommand(30000);
    EXPECT_EQ(settings.baseTime[0], 1000000);
}

}  // namespace

namespace {

// The search's own limits at M moves to go with R left (Part of the clocks).
int64_t softLimit(int64_t r, int32_t m) { return r / 2 / (m + 1); }
int64_t hardLimit(int64_t r, int32_t m) { return r * 2 / (m + 1); }
constexpr int64_t OVERHEAD = 10000;   // the default move overhead, 10 ms

TEST(MoveTimeGuard, SlowControlsKeepTheSearchsOwnLimitsUntilTheClockRunsShort) {
    // 40 moves in 5 minutes, on schedule: the guard never comes before the
    // hard limit and its allowance while 75 s or more are left; later no
    // search takes more than half the clock (with one move to go the hard
    // limit is the whole clock).
    for (int32_t m = 40; m >= 1; m--) {
        int64_t r = 300000000LL * m / 40;
        int64_t budget = moveTimeBudget(r, m, softLimit(r, m), hardLimit(r, m), false, OVERHEAD);
        if (m >= 10) {
            EXPECT_GT(budget, hardLimit(r, m) + 2000000) << m;
        }
        EXPECT_LE(budget, r / 2) << m;
    }
    EXPECT_EQ(moveTimeBudget(300000000, 40, 3658536, 14634146, false, OVERHEAD), 16834146);
}

TEST(MoveTimeGuard, FastControlsGetAnEvenShareOfTheRealClock) {
    // "level 40 1 0" gives the search 1 s for 40 moves, and so about 2 s per
    // move; the GUI's minute allows 60 / 41 s.
    EXPECT_EQ(moveTimeBudget(60000000, 40, 12195, 48780, false, OVERHEAD), 60000000 / 41 - 120000);
    // A short clock still lets the first iterations finish, if it has the
    // time for them.
    EXPECT_EQ(moveTimeBudget(100000, 10, 0, 0, false, OVERHEAD), 20000);
}

// No share, and no shortest share, ever takes more than the clock less the
// overhead: with nothing beyond the overhead the engine answers at once.
TEST(MoveTimeGuard, NoMoveOutlastsTheClock) {
    const struct {
        int64_t timeLeft, overhead;
        bool perMove;
        int64_t budget;
    } cases[] = {
        {25000, OVERHEAD, false, 15000},    // the shortest share would be 20 ms
        {10000, OVERHEAD, false, 0},        // "time 1": 10 ms, all of it overhead
        {5000, OVERHEAD, false, 0},
        {-5000000, OVERHEAD, false, 0},     // a clock that has run out
        {25000, 0, false, 20000},
        {300000, 290000, false, 10000},     // a slow network's overhead
        {25000, OVERHEAD, true, 15000},     // "st" with 25 ms of the GUI's clock left
        {0, OVERHEAD, true, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(moveTimeBudget(c.timeLeft, 10, 0, 0, c.perMove, c.overhead), c.budget)
            << c.timeLeft << " " << c.overhead << " " << c.perMove;
}

TEST(MoveTimeGuard, ASearchWithTimeToSpareStopsAtAQuarterOfTheClock) {
    // Sudden death with 40 s left and limits of 1 s and 20 s: the even share
    // is the whole clock, the hard limit and its allowance come to 22.2 s,
    // and the guard stops the search at a quarter of the clock less the
    // announcing margin.
    EXPECT_EQ(moveTimeBudget(40000000, 0, 1000000, 20000000, false, OVERHEAD), 40000000 / 4 - 120000);
    // A hard limit inside the quarter keeps its own allowance.
    EXPECT_EQ(moveTimeBudget(40000000, 0, 1000000, 5000000, false, OVERHEAD), 5000000 + 2000000 + 200000);
}

TEST(MoveTimeGuard, AFixedTimePerMoveGetsSixtyPercentLessTheMargin) {
    EXPECT_EQ(moveTimeBudget(1000000, 39, 0, 0, true, OVERHEAD), 480000);
    EXPECT_EQ(moveTimeBudget(5000000, 39, 0, 0, true, OVERHEAD), 2880000);
}

// "go movetime": all of it but a tenth, at least 5 ms and at most 50 ms, or
// the move overhead when that is more; never less than half of it; inside
// the clock when "go" gives one.
TEST(MoveTimeGuard, GoMovetimeKeepsItsMarginInsideTheClock) {
    const struct {
        int64_t moveTime, overhead, clock, budget;
    } cases[] = {
        {1000000, OVERHEAD, -1, 950000},      // a tenth would be 100 ms: 50 ms
        {200000, OVERHEAD, -1, 180000},       // a tenth
        {30000, OVERHEAD, -1, 20000},         // the overhead is more than a tenth
        {30000, 0, -1, 25000},                // at least 5 ms
        {12000, OVERHEAD, -1, 6000},          // never less than half
        {1000000, 200000, -1, 800000},        // a large overhead
        {1000000, OVERHEAD, 30000, 20000},    // the clock is shorter
        {1000000, OVERHEAD, 10000, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(uciMoveTimeBudget(c.moveTime, c.overhead, c.clock), c.budget)
            << c.moveTime << " " << c.overhead << " " << c.clock;
}

// The lag of UCI's clock: what the GUI charged for the last move beyond the
// engine's own answer time.  (lag, clock then, increment, answer time,
// clock now -> new lag), in microseconds.
TEST(ClockLag, FollowsALargerLagAtOnceAndASmallerOneSlowly) {
    const struct {
        int64_t lag, previousClock, increment, answered, clock, expected;
    } cases[] = {
        {0, 1000000, 10000, 50000, 955000, 5000},       // 60 ms charged for a 50 ms answer
        {0, 1000000, 10000, 50000, 960000, 0},          // no lag at all
        {8000, 1000000, 10000, 50000, 958000, 6000},    // 2 ms: the estimate falls by a quarter
        {8000, 1000000, 10000, 50000, 940000, 20000},   // 20 ms: taken at once
        {8000, 1000000, 0, 50000, 1000000, 6000},       // charged less than the answer: no sample
        {8000, 1000000, 0, 50000, 61000000, 6000},      // a new control period: no sample
        {8000, 3000000, 0, 50000, 1000000, 6000},       // more than a second: no sample
    };
    for (const auto& c : cases)
        EXPECT_EQ(observeClockLag(c.lag, c.previousClock, c.increment, c.answered, c.clock), c.expected)
            << c.lag << " " << c.clock;
}

TEST_F(TimeControl, TimeKeepsTheGuisClockAndStMakesItTheTimeOfOneMove) {
    levelCommand("40", "1", "0");
    EXPECT_EQ(settings.moveTime, 0);
    timeCommand(6000);
    EXPECT_EQ(guiTimeLeft, 60000000);
    timeCommand(-5);
    EXPECT_EQ(guiTimeLeft, 0);
    char st[] = "st", one[] = "1";
    char* words[] = {st, one, nullptr};
    interpret(words);
    EXPECT_EQ(settings.moveTime, 1000000);
    levelCommand("40", "5", "0");
    EXPECT_EQ(settings.moveTime, 0);
    guiTimeLeft = -1;
}

// "st" counts seconds, as every GUI and client means it, with a decimal
// fraction; 0 (or less) is one second; a word that is no number changes
// nothing.
TEST_F(TimeControl, StIsSecondsPerMove) {
    const struct {
        const char* argument;
        int64_t moveTime;
    } cases[] = {
        {"1", 1000000}, {"0.5", 500000}, {"0.1", 100000}, {"30", 30000000},
        {"0", 1000000}, {"-2", 1000000}, {"x", 7}, {"nan", 7},
    };
    for (const auto& c : cases) {
        settings.moveTime = 7;
        settings.baseTime[0] = settings.baseTime[2] = 7;
        remainingTime[2] = 7;
        front_test::run({"st", c.argument});
        EXPECT_EQ(settings.moveTime, c.moveTime) << c.argument;
        EXPECT_EQ(settings.baseTime[0], c.moveTime) << c.argument;
        EXPECT_EQ(settings.baseTime[2], c.moveTime) << c.argument;
        EXPECT_EQ(remainingTime[2], 7) << c.argument;   // the clocks are not reset
    }
    settings.moveTime = 7;
    front_test::run({"st"});
    EXPECT_EQ(settings.moveTime, 7);
}

// With a fixed time per move the clocks set the search no limits: the move
// time guard alone ends it, at its share of the move's time.
TEST_F(TimeControl, AFixedTimePerMoveLeavesTheSearchNoLimitsOfItsOwn) {
    levelCommand("40", "5", "0");
    settings.mode = MODE_NORMAL;
    timeStep();
    EXPECT_NE(softTimeLimit, 0);
    EXPECT_NE(hardTimeLimit, 0);
    front_test::run({"st", "2"});
    timeStep();
    EXPECT_EQ(softTimeLimit, 0);
    EXPECT_EQ(hardTimeLimit, 0);
}

}  // namespace
