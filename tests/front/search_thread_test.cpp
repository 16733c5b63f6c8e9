// The search-thread protocol, in process: a real search thread, driven
// through the interpreter the way the input loop drives it.
#include <gtest/gtest.h>

#include <chrono>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

#include "book/polyglot_book.h"
#include "eval/eval.h"
#include "front/move_time_guard.h"
#include "front/search_thread.h"
#include "position/position.h"
#include "position/relaxed_atomic.h"
#include "position/settings.h"
#include "search/iterate.h"
#include "search/newgame.h"
#include "search/search_record.h"
#include "search/threads.h"
#include "search/timeman.h"
#include "search/ttable.h"
#include "interpreter_driver.h"
#include "test_support.h"

using namespace varno;

namespace {

// White's only legal move is Kxg2: the search ends after one iteration.
const char* const SINGLE_MOVE = "7k/8/8/8/8/8/6q1/7K w - -";
const char* const MIDDLEGAME = "r1bq1rk1/pp4bp/2np4/2p1p1p1/P1N1P3/1P1P1NP1/1BP1QPKP/1R3R2 b - -";

using front_test::run;
using front_test::waitUntil;

void spinMicros(int micros) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(micros);
    while (std::chrono::steady_clock::now() < until) {
    }
}

class SearchThread : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        varno_test::initEngineOnce();
        evalFileEnabled = false;   // thousands of search starts
        setupStartPosition();
        if (!searchThreadStarted.load()) startSearchThread();
        while (!searchThreadStarted.load()) sched_yield();
        while (!isSearchIdle()) sched_yield();
    }
    void SetUp() override { saved = settings; }
    void TearDown() override {
        stopSearch();
        searchFinished.store(false);
        engineMovePending.store(false);
        settings = saved;
    }
    EngineSettings saved;
};

TEST_F(SearchThread, StoppingAnIdleSearchReturnsAndLeavesTheAbortFlagClear) {
    beginSearch(DEFAULT_ROOT_OPTIONS);
    ASSERT_TRUE(isSearchIdle());
    stopSearch();
    EXPECT_FALSE(stopRaised());
    EXPECT_TRUE(isSearchIdle());
}

// A search that finished while a line was being read must not be played on
// the board the line set up.
TEST_F(SearchThread, CommandsThatChangeTheGameDropAWaitingResult) {
    const std::vector<std::vector<std::string>> commands = {
        {"new"},
        {"setboard", "4k3/8/8/8/8/8/8/4K2R", "w", "K", "-"},
        {"white"},
        {"black"},
        {"force"},
    };
    for (const auto& command : commands) {
        setupGameFromFen(SINGLE_MOVE);
        run({"go"});
        ASSERT_TRUE(waitUntil([] { return searchFinished.load(); }, 10)) << command[0];
        ASSERT_TRUE(waitUntil(isSearchIdle, 10));
        run(command);
        EXPECT_FALSE(searchFinished.load()) << command[0];
    }
}

TEST_F(SearchThread, AWakeUpDuringASearchStartsNoSecondSearch) {
    setupGameFromFen(MIDDLEGAME);
    run({"analyze"});
    ASSERT_TRUE(waitUntil([] { return !isSearchIdle(); }, 5));
    for (int i = 0; i < 5; i++) wakeSearch();
    stopSearch();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(isSearchIdle());
}

// A stop right after a wake-up, before the search thread has even started
// searching, must still leave it idle (an analysis would never end by itself).
TEST_F(SearchThread, AStopRightAfterAWakeUpAlwaysTakesEffect) {
    setupGameFromFen(MIDDLEGAME);
    settings.mode = MODE_ANALYZE;
    for (int i = 0; i < 100; i++) {
        softTimeLimit = 0;
        hardTimeLimit = 0;
        wakeSearch();
        if (i % 2) std::this_thread::sleep_for(std::chrono::microseconds(i));
        stopSearch();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_TRUE(isSearchIdle()) << i;
    }
}

// A stop can withdraw a wake-up just as the search thread wakes for it; a
// wake-up sent right then must still start a search, however the two
// threads interleave.  The searches are analyses (no limits): a search that
// was started is still running when it is looked at.
TEST_F(SearchThread, AWakeUpRightAfterAStopIsNeverLost) {
    setupGameFromFen(MIDDLEGAME);
    settings.mode = MODE_ANALYZE;
    softTimeLimit = 0;
    hardTimeLimit = 0;
    // Every round may start a search: a small table clears fast.
    sizeHashTable(1u << 16);
    int lost = 0;
    const int rounds = 5000;
    for (int i = 0; i < rounds; i++) {
        // The gaps sweep the moment at which the search thread wakes up.
        wakeSearch();
        spinMicros(i % 40);
        stopSearch();
        spinMicros(i / 40 % 8);
        wakeSearch();
        // Long enough for a thread that missed the wake-up to wait again.
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (isSearchIdle()) lost++;
        stopSearchAndDrop();
    }
    sizeHashTable(33554432);
    EXPECT_EQ(lost, 0) << "of " << rounds;
}

// Commands that only need the search thread idle for a moment (tables,
// perft, the evaluation printout) must not cancel the search the opponent's
// move or "go" has just asked for: its move is still played.
TEST_F(SearchThread, AStopOnlyCommandLeavesTheWokenSearchToRun) {
    const std::vector<std::vector<std::string>> commands = {
        {"hash", "32"}, {"hashp", "8"}, {"hasha", "8"}, {"eval"}, {"perft", "1"}, {"divide", "1"},
    };
    testing::internal::CaptureStdout();
    for (const auto& command : commands) {
        setupGameFromFen(SINGLE_MOVE);
        run({"go"});
        run(command);
        EXPECT_TRUE(waitUntil([] { return searchFinished.load() && isSearchIdle(); }, 10)) << command[0];
        EXPECT_TRUE(engineMovePending.load()) << command[0];
        EXPECT_EQ(mainSearch.bestMove.to, squareCode(6, 1)) << command[0];   // Kxg2
        searchFinished.store(false);
    }
    testing::internal::GetCapturedStdout();
}

// The move time guard goes by the GUI's last "time", which would give a
// move of a few hundredths of a second here, but a new game or a new time
// control forgets it: the guard then goes by the engine's own clock of 5
// minutes and stays more than the input loop's 0.1 s wait away.
TEST_F(SearchThread, ANewGameOrTimeControlForgetsTheGuisClock) {
    using Lines = std::vector<std::vector<std::string>>;
    const Lines cases[] = {
        {{"level", "40", "5", "0"}, {"time", "500"}, {"new"}, {"level", "40", "5", "0"}},
        {{"level", "40", "5", "0"}, {"time", "500"}, {"level", "40", "5", "0"}},
        // "st" keeps the clocks; the set-up resets them to its 5 minutes.
        {{"level", "40", "5", "0"}, {"time", "10"}, {"st", "5"},
         {"setboard", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "w", "KQkq", "-"}},
    };
    testing::internal::CaptureStdout();
    // The old "time" would leave the guard a fraction of a second; the
    // engine's own clock of five minutes leaves it seconds.
    std::vector<bool> farOff;
    for (const Lines& lines : cases) {
        run({"new"});
        for (const auto& line : lines) run(line);
        run({"go"});
        farOff.push_back(moveTimeGuardLeft() > 1000000);
        run({"force"});
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(farOff, std::vector<bool>({true, true, true}));
}

// Of two knights that can reach d2 one is pinned: "Nd2" names the other,
// the only legal one, as in any game score.
TEST_F(SearchThread, ATypedMoveIsReadAmongTheLegalMovesOnly) {
    setupGameFromFen("4r2k/8/8/8/4N3/8/8/1N2K3 w - -");
    run({"force"});
    run({"Nd2"});
    EXPECT_EQ(pieceAt(&position, squareCode(3, 1)), KNIGHT);
    EXPECT_EQ(pieceAt(&position, squareCode(1, 0)), EMPTY);
    EXPECT_EQ(pieceAt(&position, squareCode(4, 3)), KNIGHT);
    EXPECT_EQ(position.sideToMove, -1);
}

TEST_F(SearchThread, AMoveTypedWhileTheEngineThinksIsIgnoredButPlayedInAnalysis) {
    setupGameFromFen(MIDDLEGAME);
    const int32_t side = position.sideToMove;
    run({"go"});
    ASSERT_FALSE(isSearchIdle());
    run({"a8b8"});
    run({"force"});   // stops the search: the board is the main thread's again
    EXPECT_EQ(position.sideToMove, side);
    EXPECT_EQ(pieceAt(&position, squareCode(0, 7)), -ROOK);
    run({"analyze"});
    run({"a8b8"});
    stopSearch();
    EXPECT_EQ(position.sideToMove, -side);
    EXPECT_EQ(pieceAt(&position, squareCode(1, 7)), -ROOK);
}

}  // namespace
