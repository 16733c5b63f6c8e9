// "level" and "time": the base times and moves per control they set.
#include <gtest/gtest.h>

#include "front/front.h"
#include "search/search.h"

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
