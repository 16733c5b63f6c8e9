// Time management: clock resets, the per-move step and the two limits.
#include <gtest/gtest.h>

#include "position/relaxed_atomic.h"
#include "position/settings.h"
#include "search/threads.h"
#include "search/timeman.h"
#include "test_support.h"

using namespace varno;

namespace {

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedSettings = settings;
        savedSide = position.sideToMove;
        // level 40 5 0
        settings.baseTime[0] = settings.baseTime[2] = 300000000;
        settings.baseTime[1] = 1000000000000000LL;
        settings.movesPerControl[0] = settings.movesPerControl[2] = 40;
        settings.movesPerControl[1] = 1;
        settings.mode = MODE_NORMAL;
        position.sideToMove = 1;
        resetClocks();
        lastClockReading = 0.0;
    }
    void TearDown() override {
        settings = savedSettings;
        position.sideToMove = savedSide;
    }
    // Makes the last step look as if it had been taken just now, so a step
    // charges next to nothing to the running clock.
    void stepNow() {
        lastClockReading = static_cast<double>(clockMicros());
        timeStep();
    }
    EngineSettings savedSettings;
    int savedSide = 1;
};

}  // namespace

TEST_F(ClockTest, ResetCopiesTheControlsAndStopsTheColourClocks) {
    remainingTime[2] = 5;
    movesToGo[0] = 3;
    runningClock = 1;
    resetClocks();
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(remainingTime[i], settings.baseTime[i]);
        EXPECT_EQ(movesToGo[i], settings.movesPerControl[i]);
    }
    EXPECT_EQ(runningClock, 0);
}

TEST_F(ClockTest, FirstMoveOfLevel40In5Minutes) {
    timeStep();      // the search thread's first step, from the no-clock entry
    EXPECT_EQ(runningClock, 1);
    EXPECT_EQ(remainingTime[2], 300000000);
    EXPECT_EQ(movesToGo[2], 40);
    EXPECT_EQ(softTimeLimit, 3658536);
    EXPECT_EQ(hardTimeLimit, 14634146);
    EXPECT_GT(lastClockReading, 0.0);
}

TEST_F(ClockTest, BlackToMoveRunsBlacksClock) {
    position.sideToMove = -1;
    remainingTime[0] = 60000000;
    movesToGo[0] = 9;
    stepNow();
    EXPECT_EQ(runningClock, -1);
    EXPECT_EQ(softTimeLimit, 3000000);     // 60 s * 0.5 / 10
    EXPECT_EQ(hardTimeLimit, 12000000);    // 60 s * 2 / 10
}

TEST_F(ClockTest, OneMoveToGoGivesAQuarterAndAll) {
    remainingTime[2] = 10000000;
    movesToGo[2] = 1;
    stepNow();
    EXPECT_EQ(softTimeLimit, 2500000);
    EXPECT_EQ(hardTimeLimit, 10000000);
}

TEST_F(ClockTest, StepChargesTheElapsedTimeToTheClockThatRan) {
    stepNow();                              // White's clock runs
    lastClockReading -= 7000000;            // as if White had thought for 7 s
    position.sideToMove = -1;
    timeStep();
    EXPECT_EQ(runningClock, -1);
    EXPECT_EQ(movesToGo[2], 39);
    EXPECT_LE(remainingTime[2], 293000000);
    EXPECT_GT(remainingTime[2], 292000000);
    EXPECT_EQ(remainingTime[0], 300000000);  // Black's clock stood still
    EXPECT_EQ(softTimeLimit, 3658536);       // Black: 40 to go, 300 s
}

TEST_F(ClockTest, LastMoveOfAPeriodAddsTheBaseTimeFirst) {
    runningClock = 1;
    remainingTime[2] = 4000000;
    movesToGo[2] = 1;
    stepNow();
    EXPECT_EQ(movesToGo[2], 40);
    EXPECT_LE(remainingTime[2], 304000000);
    EXPECT_GT(remainingTime[2], 303000000);
    EXPECT_EQ(softTimeLimit, remainingTime[2] / 82);
}

TEST_F(ClockTest, ForceAndAnalyzeRunTheNoClockEntry) {
    for (int mode : {MODE_FORCE, MODE_ANALYZE}) {
        resetClocks();
        settings.mode = mode;
        stepNow();
        EXPECT_EQ(runningClock, 0);
        int64_t noClock = remainingTime[1];
        lastClockReading -= 3000000;
        timeStep();
        EXPECT_EQ(remainingTime[0], 300000000);
        EXPECT_EQ(remainingTime[2], 300000000);
        EXPECT_EQ(movesToGo[0], 40);
        EXPECT_EQ(movesToGo[2], 40);
        // One move per period on the no-clock entry: each step adds its base.
        EXPECT_LE(remainingTime[1], noClock + 1000000000000000LL - 3000000);
        EXPECT_GT(remainingTime[1], noClock + 1000000000000000LL - 4000000);
        EXPECT_EQ(softTimeLimit, static_cast<int64_t>(remainingTime[1] * 0.5L / 2));
        EXPECT_EQ(hardTimeLimit, remainingTime[1]);
    }
}

TEST_F(ClockTest, LimitsTruncateTowardZero) {
    struct Case { int64_t left; int toGo; int64_t soft, hard; };
    const Case cases[] = {
        {0, 39, 0, 0},                       // an empty clock: no limit
        {79, 39, 0, 3},                      // below 2 * M: soft limit 0
        {19, 39, 0, 0},                      // below M / 2: both 0
        {-1000001, 40, -12195, -48780},      // run out: negative, toward zero
    };
    for (const Case& c : cases) {
        remainingTime[2] = c.left;
        movesToGo[2] = c.toGo;               // not counted down: White's clock did not run
        stepNow();
        EXPECT_EQ(softTimeLimit, c.soft) << c.left;
        EXPECT_EQ(hardTimeLimit, c.hard) << c.left;
        runningClock = 0;
    }
}

// "level -1 ..." leaves a negative number of moves in the period: the
// limits must still come out as finite shares of the clock, not as a
// division by nothing.
TEST_F(ClockTest, NegativeMovesPerControlGivesFiniteLimits) {
    settings.movesPerControl[0] = settings.movesPerControl[2] = -1;
    resetClocks();
    stepNow();      // from the no-clock entry
    stepNow();      // White's clock: -1 moves to go, minus the step
    EXPECT_GE(softTimeLimit, 0);
    EXPECT_GE(hardTimeLimit, softTimeLimit.load());
    EXPECT_LE(hardTimeLimit, 2 * remainingTime[2]);
}

// Node time: the conversions both ways, the search's elapsed time counted in
// nodes, and the node deadline of the hard test.
TEST_F(ClockTest, NodeTimeCountsTheSearchsNodes) {
    EXPECT_EQ(nodeTime(20000, 1000), 20000000);
    EXPECT_EQ(nodeTime(1, 3), 333333);
    EXPECT_EQ(nodesInTime(20000000, 1000), 20000u);
    EXPECT_EQ(nodesInTime(0, 1000), 0u);
    EXPECT_EQ(nodesInTime(-5, 1000), 0u);
    EXPECT_EQ(nodesInTime(INT64_MAX, 1000000000000), 1000000000000000000u);   // capped

    const uint64_t savedMoves = mainSearch.moves, savedQMoves = mainSearch.qMoves;
    mainSearch.moves = 1000;
    mainSearch.qMoves = 500;
    searchNodeRate = 1000;
    EXPECT_EQ(searchElapsed(), 1500000);
    hardTimeLimit = 0;
    searchNodeDeadline = 1500;
    EXPECT_FALSE(hardTimeUp());
    mainSearch.qMoves = 501;
    EXPECT_TRUE(hardTimeUp());
    searchNodeDeadline = 0;
    EXPECT_FALSE(hardTimeUp());
    hardTimeLimit = 1;   // 1 µs: past with its allowance only after two seconds of node time
    EXPECT_FALSE(hardTimeUp());
    mainSearch.moves = 2000000;
    EXPECT_TRUE(hardTimeUp());
    hardTimeLimit = 0;
    searchNodeRate = 0;
    mainSearch.moves = savedMoves;
    mainSearch.qMoves = savedQMoves;
}

// On node time the clocks are charged with the node time searched since
// the last step, not with the wall clock.
TEST_F(ClockTest, OnNodeTimeTheStepChargesNodeTime) {
    timeStep();                       // White's clock starts
    const int64_t spent = nodeTimeSpent;
    setNodeRate(1000);
    nodeTimeSpent = spent + 3000000;  // a search of 3,000 nodes
    timeStep();
    EXPECT_EQ(remainingTime[2], 300000000 - 3000000);
    setNodeRate(0);
    nodeTimeSpent = spent;
}
