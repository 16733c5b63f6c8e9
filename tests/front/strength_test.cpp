// Strength levels: what an Elo figure buys, and the root options the
// search thread's next search gets from the protocol's settings.
#include <gtest/gtest.h>

#include "front/strength.h"
#include "front/uci.h"
#include "position/settings.h"
#include "search/multipv.h"
#include "search/search_record.h"

using namespace varno;

namespace {

// Saves and restores everything the options are prepared from.
class StrengthSettings : public ::testing::Test {
protected:
    void SetUp() override {
        saved = settings;
        savedUci = uciMode;
        savedLimited = strengthLimited;
        savedElo = strengthElo;
        savedLines = uciMultiPv;
        savedCount = uciSearchMoveCount;
        savedAnalysis = uciAnalysis;
    }
    void TearDown() override {
        settings = saved;
        uciMode = savedUci;
        strengthLimited = savedLimited;
        strengthElo = savedElo;
        uciMultiPv = savedLines;
        uciSearchMoveCount = savedCount;
        uciAnalysis = savedAnalysis;
    }
    EngineSettings saved;
    bool savedUci, savedLimited, savedAnalysis;
    int savedElo, savedLines, savedCount;
};

// Every step up buys more nodes and a smaller margin, never more lines;
// from the top of the choice range on the level always plays its best move.
TEST(StrengthLevel, StrongerLevelsSearchMoreAndChooseLess) {
    StrengthLevel last = strengthLevel(LEVEL_ELO_MIN);
    EXPECT_GT(last.lines, 1);
    EXPECT_GT(last.choiceMargin, 0.0f);
    for (int elo = LEVEL_ELO_MIN + 50; elo <= LEVEL_ELO_MAX; elo += 50) {
        const StrengthLevel level = strengthLevel(elo);
        EXPECT_GT(level.nodeBudget, last.nodeBudget) << elo;
        EXPECT_LE(level.choiceMargin, last.choiceMargin) << elo;
        EXPECT_LE(level.lines, last.lines) << elo;
        EXPECT_EQ(level.choiceMargin > 0.0f, level.lines > 1) << elo;
        last = level;
    }
    EXPECT_EQ(last.lines, 1);
    EXPECT_EQ(last.choiceMargin, 0.0f);
}

// The figures the calibration fixed: 33,000 nodes at 1590, twice as many
// every 146 Elo; outside the range the nearest end.
TEST(StrengthLevel, NodeBudgetsAndRange) {
    struct Case { int elo; uint64_t nodes; };
    for (const Case& c : {Case{LEVEL_ELO_MIN - 500, 3223}, Case{1100, 3223}, Case{1246, 6445}, Case{1590, 33000},
                          Case{1900, 143776}, Case{LEVEL_ELO_MAX + 1, 143776}})
        EXPECT_EQ(strengthLevel(c.elo).nodeBudget, c.nodes) << c.elo;
}

TEST_F(StrengthSettings, FullStrengthIsTheDefaultSearch) {
    uciMode = false;
    strengthLimited = false;
    settings.mode = MODE_NORMAL;
    RootOptions options;
    prepareRootOptions(&options);
    EXPECT_EQ(options.lines, 1);
    EXPECT_EQ(options.shownLines, 1);
    EXPECT_EQ(options.nodeBudget, 0u);
    EXPECT_EQ(options.choiceMargin, 0.0f);
    EXPECT_EQ(options.searchMoveCount, 0);
}

// The level holds for the engine's moves, not for analysis.
TEST_F(StrengthSettings, LevelAppliesToGamesNotToAnalysis) {
    struct Case { bool uci; int mode; bool infinite; bool limited; };
    for (const Case& c : {Case{false, MODE_NORMAL, false, true}, Case{false, MODE_AUTOPLAY, false, true},
                          Case{false, MODE_FORCE, false, true}, Case{false, MODE_ANALYZE, false, false},
                          Case{true, MODE_ANALYZE, false, true}, Case{true, MODE_NORMAL, false, true},
                          Case{true, MODE_ANALYZE, true, false}}) {
        uciMode = c.uci;
        uciMultiPv = 1;
        uciSearchMoveCount = 0;
        settings.mode = c.mode;
        uciAnalysis = c.infinite;
        strengthLimited = true;
        strengthElo = LEVEL_ELO_MIN;
        RootOptions options;
        prepareRootOptions(&options);
        const StrengthLevel level = strengthLevel(LEVEL_ELO_MIN);
        EXPECT_EQ(options.nodeBudget, c.limited ? level.nodeBudget : 0u) << c.uci << c.mode << c.infinite;
        EXPECT_EQ(options.lines, c.limited ? level.lines : 1);
        EXPECT_EQ(options.shownLines, 1) << "the level's own lines are not reported";
        EXPECT_EQ(options.choiceMargin, c.limited ? level.choiceMargin : 0.0f);
    }
}

TEST_F(StrengthSettings, UciLinesAndRootMoves) {
    uciMode = true;
    uciAnalysis = true;
    uciMultiPv = 3;
    uciSearchMoveCount = 2;
    uciSearchMoves[0].from = 4 * 0x14;
    uciSearchMoves[1].from = 4 * 0x13;
    strengthLimited = false;
    RootOptions options;
    prepareRootOptions(&options);
    EXPECT_EQ(options.lines, 3);
    EXPECT_EQ(options.shownLines, 3);
    ASSERT_EQ(options.searchMoveCount, 2);
    EXPECT_EQ(options.searchMoves[1].from, 4 * 0x13);
    // A level that ranks more lines than are shown: 4 searched, 2 shown.
    uciAnalysis = false;
    uciMultiPv = 2;
    strengthLimited = true;
    strengthElo = LEVEL_ELO_MIN;
    prepareRootOptions(&options);
    EXPECT_EQ(options.lines, strengthLevel(LEVEL_ELO_MIN).lines);
    EXPECT_EQ(options.shownLines, 2);
    // xboard has neither: the UCI settings left behind do not count.
    uciMode = false;
    strengthLimited = false;
    prepareRootOptions(&options);
    EXPECT_EQ(options.lines, 1);
    EXPECT_EQ(options.searchMoveCount, 0);
}

}  // namespace
