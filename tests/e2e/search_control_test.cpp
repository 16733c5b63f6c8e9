// Stopping, ignoring and dropping searches, seen from outside.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>

#include "test_support.h"

using namespace varno_test;

namespace {

// White to move in a middlegame far from any book line; d2d3 is legal.
const char* const MIDDLEGAME = "r1bq1rk1/pp4bp/2np4/2p1p1p1/P1N1P3/1P1P1NP1/1BP1QPKP/1R3R2 w - -";

TEST(SearchControl, ForceStopsTheSearchAndNoMoveIsPlayed) {
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine));
    sendText(&engine, std::string("setboard ") + MIDDLEGAME + "\npost\ngo\n");
    ASSERT_TRUE(waitForOutput(&engine, "\nnormal mode on\n\n"));
    collectOutput(&engine, 0.3);
    sendText(&engine, "force\nping 1\n");
    ASSERT_TRUE(waitForOutput(&engine, "\nforce mode on\n\n\n\npong 1\n", 5)) << engine.output;
    collectOutput(&engine, 0.3);
    EXPECT_EQ(engine.output.find("move "), std::string::npos) << engine.output;
    EXPECT_EQ(finishEngine(&engine), 0);
}

TEST(SearchControl, OpponentMoveWhileTheEngineThinksIsIgnored) {
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine));
    sendText(&engine, std::string("setboard ") + MIDDLEGAME + "\ngo\n");
    ASSERT_TRUE(waitForOutput(&engine, "\nnormal mode on\n\n"));
    size_t from = engine.output.size();
    // Silently dropped; had it been played, the same text would be illegal
    // for Black after force.
    sendText(&engine, "b1e1\nforce\nb1e1\nping 2\n");
    ASSERT_NE(waitForOutputFrom(&engine, "pong 2", from, 5), std::string::npos);
    EXPECT_EQ(engine.output.substr(from), "\n\n\nforce mode on\n\n\n\n\npong 2\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// A command that only needs the search thread idle for a moment, sent
// right after the opponent's move in the same write, must not cancel the
// search of the reply: the engine still moves.
TEST(SearchControl, AStopOnlyCommandAfterAMoveLeavesTheReplyToCome) {
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine));
    for (const char* command : {"hash 8", "hashp 8", "hasha 8", "eval", "perft 1", "divide 1"}) {
        size_t from = engine.output.size();
        sendText(&engine, std::string("new\neasy\nnobook\nlevel 40 1 0\ne2e4\n") + command + "\n");
        EXPECT_NE(waitForOutputFrom(&engine, "\nmove ", from, 20), std::string::npos)
            << command << engine.output.substr(from);
    }
    EXPECT_EQ(finishEngine(&engine), 0);
}

// "?" or "polybook" sent with "go" in one write reaches the engine before
// its search has started: the engine must still move ("?" at once, from a
// search of its first iteration; "polybook" after its search as usual).
// The race is lost most of the time, so each case runs a few rounds, with
// the book's move and with a search of its own, on one thread and on four.
TEST(SearchControl, MoveNowOrABookChangeRightAfterGoStillMoves) {
    const std::string book = std::string(VARNO_SOURCE_DIR) + "/tests/book/data/polyglot_lines.bin";
    for (const char* threads : {"", "cores 4\n"}) {
        EngineProcess engine;
        ASSERT_TRUE(startEngine(&engine));
        sendText(&engine, std::string("xboard\nprotover 2\n") + threads);
        int ping = 0;
        for (const std::string& command : {std::string("?"), std::string("polybook"), "polybook " + book}) {
            for (int round = 0; round < 6; round++) {
                const size_t from = engine.output.size();
                ++ping;
                sendText(&engine, std::string("force\n") + (round % 2 == 0 ? "book\n" : "nobook\n") +
                                      "setboard r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3\n"
                                      "sd 4\nlevel 40 5 0\ngo\n" + command + "\nping " + std::to_string(ping) + "\n");
                const size_t pong = waitForOutputFrom(&engine, "pong " + std::to_string(ping), from, 20);
                ASSERT_NE(pong, std::string::npos) << command << engine.output.substr(from);
                ASSERT_NE(waitForOutputFrom(&engine, "\nmove ", from, 30), std::string::npos)
                    << threads << command << " round " << round << engine.output.substr(from);
            }
        }
        EXPECT_EQ(finishEngine(&engine), 0);
    }
}

// GUIs (and Ctrl-C at a terminal) send SIGINT, which the engine ignores.
// A signal that cuts the input wait short must not leave the loop blocked
// in a read: the move is announced without any further input.
TEST(SearchControl, AnInterruptSignalHoldsNoMoveBack) {
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine));
    sendText(&engine, std::string("setboard ") + MIDDLEGAME + "\nst 1\ntime 100\notim 100\ngo\n");
    ASSERT_TRUE(waitForOutput(&engine, "\nnormal mode on\n\n"));
    for (int i = 0; i < 3; i++) {
        kill(engine.pid, SIGINT);
        collectOutput(&engine, 0.02);
    }
    EXPECT_TRUE(waitForOutput(&engine, "\nmove ", 10)) << engine.output;
    EXPECT_EQ(finishEngine(&engine), 0);
}

// Without a search thread the engine cannot think: it says so and ends with
// a failure status instead of waiting for ever.  A stack limit of 2 GB
// (which threads take as their stack size) under an address-space limit
// of 1 GB leaves room for everything but the thread.  The sanitizers
// reserve terabytes of address space and cannot run under such a limit.
TEST(SearchControl, NoSearchThreadIsSaidAndEndsTheProgram) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
#endif
    const std::string command = std::string("ulimit -s 2000000 && ulimit -v 1000000 && exec timeout 20 ") +
                                VARNO_BINARY + " </dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << output;
    const std::string said = std::string(BANNER) + "\ncannot start the search thread: ";
    EXPECT_EQ(output.substr(0, said.size()), said) << output;
}

// The first search of a run sets the clocks afresh from the time controls,
// which "level", "st" and "time" sent right behind the "go" change.  Built
// with ThreadSanitizer (as the whole tree is in that build), the engine
// reports a race there on its output and fails; the other builds only
// check that it plays on.
TEST(SearchControl, TimeControlsSentAsTheFirstSearchStartsAreNoRace) {
    for (const char* command : {"level 40 5 0", "st 5", "time 100"}) {
        EngineProcess engine;
        ASSERT_TRUE(startEngine(&engine));
        sendText(&engine, std::string("setboard ") + MIDDLEGAME + "\ngo\n" + command + "\nforce\nping 1\n");
        EXPECT_TRUE(waitForOutput(&engine, "\npong 1\n", 30)) << command << engine.output;
        sendText(&engine, "quit\n");
        EXPECT_EQ(finishEngine(&engine), 0) << command;
        EXPECT_EQ(engine.output.find("ThreadSanitizer"), std::string::npos) << command << engine.output;
    }
}

TEST(SearchControl, EndOfInputDuringASearchEndsTheProgram) {
    int status = -1;
    std::string output =
        runEngine(std::string("setboard ") + MIDDLEGAME + "\nanalyze\n", "", &status, "", 10);
    EXPECT_EQ(status, 0);
    EXPECT_NE(output.find("\nanalysis mode on \n\n"), std::string::npos);
}

TEST(SearchControl, QuitDuringAnalysisEndsTheProgram) {
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine));
    sendText(&engine, std::string("setboard ") + MIDDLEGAME + "\nanalyze\nquit\n");
    EXPECT_EQ(finishEngine(&engine, 10), 0);
}

}  // namespace

namespace {

// XBoard's fixed time per move sends "st 1" and "time 100" before each move;
// the time control then has no limit at all, and only the move time guard
// brings the move in time (without it the search would run for minutes).
TEST(MoveTimeGuard, AFixedSecondPerMoveIsKept) {
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine));
    sendText(&engine, "new\nst 1\nblack\ntime 100\notim 100\nwhite\ngo\n");
    EXPECT_TRUE(waitForOutput(&engine, "\nmove ", 5)) << engine.output;
    EXPECT_EQ(finishEngine(&engine), 0);
}

}  // namespace
