// Searches with four threads through the real binary, in both protocols:
// the commands that stop, hold, end or redirect a search, pondering,
// analysis, time limits and the UCI options that shape a search all work as
// with one thread.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine_output.h"
#include "movegen/bit_tables.h"
#include "movegen/move_steps.h"
#include "test_support.h"

using namespace varno_test;

namespace {

const char* const MIDDLEGAME = "r1bq1rk1/pp4bp/2np4/2p1p1p1/P1N1P3/1P1P1NP1/1BP1QPKP/1R3R2 w - -";

// An xboard engine with four threads.
void startFourThreads(EngineProcess* engine) {
    ASSERT_TRUE(startEngine(engine));
    sendText(engine, "xboard\nprotover 2\ncores 4\n");
    ASSERT_TRUE(waitForOutput(engine, "feature done=1\n"));
}

// The variation texts of the thinking lines in text.
std::vector<std::string> variations(const std::string& text) {
    static const std::regex line("(^|\n) ?\\d+ +-?\\d+ +\\d+ +\\d+ ([^\n]*)(?=\n)");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[2].str());
    return out;
}

// The moves of a variation, without move numbers.
std::vector<std::string> movesOf(const std::string& variation) {
    std::vector<std::string> moves;
    std::istringstream words(variation);
    std::string w;
    while (words >> w) {
        if (w.rfind("...", 0) == 0) w = w.substr(3);
        if (!w.empty() && w.back() != '.') moves.push_back(w);
    }
    return moves;
}

// Commands that reach a running search of the engine's reply to e2e4.  "?"
// plays the move now; force, new and undo end the search without a move;
// the table commands and "cores" reach the search as they do with one
// thread, and a move still comes ("?" asks for it).
struct DuringCase {
    const char* name;
    const char* command;
    bool moves;           // a move comes (after a "?" if need be)
    const char* reply;    // in the output after the command
};

class DuringASearch : public testing::TestWithParam<DuringCase> {};

TEST_P(DuringASearch, WorksAsWithOneThread) {
    const DuringCase& c = GetParam();
    EngineProcess engine;
    startFourThreads(&engine);
    sendText(&engine, "new\nnobook\npost\nst 60\ne2e4\n");
    ASSERT_TRUE(waitForOutput(&engine, "\n 3 ")) << engine.output;   // a thinking line of depth 3
    size_t sent = engine.output.size();
    sendText(&engine, std::string(c.command) + "\nping 1\n");
    ASSERT_NE(waitForOutputFrom(&engine, "pong 1", sent, 20), std::string::npos) << engine.output.substr(sent);
    EXPECT_NE(engine.output.find(c.reply, sent), std::string::npos) << engine.output.substr(sent);
    if (c.moves) {
        if (engine.output.find("\nmove ", sent) == std::string::npos) sendText(&engine, "?\n");
        size_t from = sent;
        EXPECT_TRUE(isMoveLineText(nextEngineMove(&engine, &from, 30))) << engine.output.substr(sent);
    } else {
        size_t checked = engine.output.size();
        sendText(&engine, "perft 1\n");
        EXPECT_NE(waitForOutputFrom(&engine, "perft 1: 20 nodes", checked, 20), std::string::npos)
            << engine.output.substr(checked);
        EXPECT_EQ(engine.output.find("\nmove ", sent), std::string::npos) << engine.output.substr(sent);
    }
    EXPECT_EQ(engine.output.find("llegal move"), std::string::npos) << engine.output;
    EXPECT_EQ(engine.output.find("Error"), std::string::npos) << engine.output;
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

INSTANTIATE_TEST_SUITE_P(
    FourThreads, DuringASearch,
    testing::Values(DuringCase{"MoveNow", "?", true, "\nmove "},
                    DuringCase{"Force", "force", false, "force mode on"},
                    DuringCase{"New", "new", false, "pong 1"},
                    DuringCase{"Undo", "undo", false, "pong 1"},
                    DuringCase{"Hash", "hash 8", true, "main hashtable set to"},
                    DuringCase{"Memory", "memory 24", true, "pong 1"},
                    DuringCase{"Cores", "cores 2", true, "pong 1"}),
    [](const testing::TestParamInfo<DuringCase>& info) { return std::string(info.param.name); });

// A fixed second per move: only the move time guard ends the search in
// time, with four threads as with one.
TEST(FourThreads, TheTimeGuardKeepsAFixedSecond) {
    EngineProcess engine;
    startFourThreads(&engine);
    sendText(&engine, "new\nst 1\nblack\ntime 100\notim 100\nwhite\ngo\n");
    EXPECT_TRUE(waitForOutput(&engine, "\nmove ", 5)) << engine.output;
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// Pondering: the engine moves, ponders on the reply it expects, and
// answers that reply (a ponder hit) and another (a miss) with legal moves.
TEST(FourThreads, PonderHitAndMiss) {
    for (bool hit : {true, false}) {
        EngineProcess engine;
        startFourThreads(&engine);
        // Six plies on a clock of ten minutes: a slow build on a loaded
        // machine still reaches a variation of two moves, whose second the
        // engine ponders on.
        sendText(&engine, std::string("setboard ") + MIDDLEGAME + "\nnobook\nhard\npost\nsd 6\ntime 60000\ngo\n");
        size_t from = 0;
        ASSERT_TRUE(isMoveLineText(nextEngineMove(&engine, &from))) << engine.output;
        std::vector<std::string> lines = variations(engine.output.substr(0, from));
        ASSERT_FALSE(lines.empty()) << engine.output;
        std::vector<std::string> pv = movesOf(lines.back());
        ASSERT_GE(pv.size(), 2u) << engine.output;
        // The ponder search's first line, however long a loaded machine
        // takes to show it.
        const auto pondering = [from](const std::string& out) { return !variations(out.substr(from)).empty(); };
        ASSERT_TRUE(waitUntil(&engine, pondering)) << "no ponder search";
        const std::string reply = hit ? pv[1] : (pv[1] == "h6" ? "a5" : "h6");
        size_t sent = engine.output.size();
        sendText(&engine, "time 60000\n" + reply + "\n");
        size_t after = sent;
        EXPECT_TRUE(isMoveLineText(nextEngineMove(&engine, &after))) << engine.output.substr(sent);
        EXPECT_EQ(engine.output.find("llegal move", sent), std::string::npos) << engine.output.substr(sent);
        sendText(&engine, "quit\n");
        EXPECT_EQ(finishEngine(&engine), 0);
    }
}

// Analysis restarts with the board after every change, and ends on exit.
TEST(FourThreads, AnalysisFollowsTheBoard) {
    EngineProcess engine;
    startFourThreads(&engine);
    sendText(&engine, "new\npost\nanalyze\n");
    ASSERT_TRUE(waitForOutput(&engine, "\nanalysis mode on \n\n"));
    struct Step {
        std::string line;
        std::string starts;   // the variation of the analysis that follows
    };
    const std::vector<Step> steps = {
        {"e2e4", "..."}, {"e7e5", "2. "}, {"undo", "..."}, {"e7e5", "2. "}, {"remove", "1. "},
        {"setboard 4k3/8/8/8/8/8/8/4K2R b K -", "..."}, {"new", "1. "},
    };
    for (const Step& step : steps) {
        size_t from = engine.output.size();
        sendText(&engine, step.line + "\n");
        bool found = false;
        for (double waited = 0; waited < 10 && !found; waited += 0.05) {
            for (const std::string& v : variations(engine.output.substr(from)))
                if (v.rfind(step.starts, 0) == 0) found = true;
            if (!found) collectOutput(&engine, 0.05);
        }
        EXPECT_TRUE(found) << step.line << engine.output.substr(from);
    }
    sendText(&engine, "exit\n");
    ASSERT_TRUE(waitForOutput(&engine, "\nanalysis mode off \n\n"));
    collectOutput(&engine, 0.2);
    EXPECT_EQ(engine.output.find("move "), std::string::npos);
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// --- Many threads, little memory ---------------------------------------------

// A stop reaches a search of many threads at once, even the first search,
// which creates the threads and sizes their caches: "exit" ends an analysis
// of 256 threads ("cores 100000" is taken as 256), and "quit" ends the
// program, long before the seconds that preparing every helper first took.
// The bound is generous; the stop is meant to take a fraction of a second.
TEST(ManyThreads, AStopIsAnsweredAtOnce) {
    constexpr double BOUND = 5;
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine));
    sendText(&engine, std::string("xboard\nprotover 2\ncores 100000\npost\nsetboard ") + MIDDLEGAME + "\n");
    for (int ping = 1; ping <= 3; ping++) {
        sendText(&engine, "analyze\n");
        ASSERT_TRUE(waitForOutput(&engine, "\nanalysis mode on \n")) << engine.output;
        collectOutput(&engine, 0.05);
        const size_t from = engine.output.size();
        const auto sent = std::chrono::steady_clock::now();
        sendText(&engine, "exit\nping " + std::to_string(ping) + "\n");
        ASSERT_NE(waitForOutputFrom(&engine, "pong " + std::to_string(ping) + "\n", from, BOUND), std::string::npos)
            << "stop " << ping << engine.output.substr(from);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
        RecordProperty("stop" + std::to_string(ping) + "_ms", static_cast<int>(took * 1000));
    }
    sendText(&engine, "analyze\n");
    ASSERT_TRUE(waitForOutput(&engine, "\nanalysis mode on \n"));
    collectOutput(&engine, 0.05);
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine, BOUND), 0);
}

// Under a limit of its address space the engine searches with the helpers
// it has room for: it moves, says once that it has fewer threads, and
// never reads a table it could not have.  Two searches each, the second
// with the helpers the first left.  The sanitizers reserve terabytes of
// address space and cannot run under such a limit.
struct ShortMemoryCase {
    const char* name;
    unsigned long long megabytes;
    bool uci;
    const char* setup;
};

class ShortOfMemory : public testing::TestWithParam<ShortMemoryCase> {};

TEST_P(ShortOfMemory, FewerThreadsSearch) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
#endif
    const ShortMemoryCase& c = GetParam();
    EngineProcess engine;
    engine.addressSpaceLimit = c.megabytes << 20;
    ASSERT_TRUE(startEngine(&engine));
    sendText(&engine, c.setup);
    for (int round = 1; round <= 2; round++) {
        const size_t from = engine.output.size();
        if (c.uci) {
            sendText(&engine, "position startpos moves e2e4 e7e5\ngo movetime 300\n");
            EXPECT_NE(waitForOutputFrom(&engine, "bestmove ", from, 20), std::string::npos)
                << round << engine.output.substr(from);
        } else {
            sendText(&engine, std::string("force\nsetboard ") + MIDDLEGAME + "\ngo\n");
            EXPECT_NE(waitForOutputFrom(&engine, "\nmove ", from, 20), std::string::npos)
                << round << engine.output.substr(from);
        }
    }
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0) << engine.output;
    const std::string said = "threads search: no memory for more\n";
    const size_t first = engine.output.find(said);
    if (first != std::string::npos) {
        EXPECT_EQ(engine.output.find(said, first + 1), std::string::npos) << engine.output;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, ShortOfMemory,
    testing::Values(
        ShortMemoryCase{"Uci8ThreadsHash1024At200MB", 200, true,
                        "uci\nsetoption name Threads value 8\nsetoption name Hash value 1024\n"},
        ShortMemoryCase{"Uci4ThreadsAt150MB", 150, true, "uci\nsetoption name Threads value 4\n"},
        ShortMemoryCase{"Uci8ThreadsAt150MB", 150, true, "uci\nsetoption name Threads value 8\n"},
        ShortMemoryCase{"Cores8Hash1024At150MB", 150, false, "xboard\nprotover 2\ncores 8\nhash 1024\nst 0.3\n"},
        ShortMemoryCase{"Cores8Hash1024At200MB", 200, false, "xboard\nprotover 2\ncores 8\nhash 1024\nst 0.3\n"},
        ShortMemoryCase{"Cores8Hash1024At300MB", 300, false, "xboard\nprotover 2\ncores 8\nhash 1024\nst 0.3\n"}),
    [](const testing::TestParamInfo<ShortMemoryCase>& info) { return std::string(info.param.name); });

// --- UCI --------------------------------------------------------------------

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A UCI engine with four threads.
void startUci(EngineProcess* engine) {
    ASSERT_TRUE(startEngine(engine));
    sendText(engine, "uci\nsetoption name Threads value 4\nsetoption name OwnBook value false\nisready\n");
    ASSERT_TRUE(waitForOutput(engine, "readyok\n"));
    engine->output.clear();
}

// Sends text ending in a "go" and returns its output up to "bestmove ...".
std::string searchOf(EngineProcess* engine, const std::string& text, double timeout = 20) {
    size_t from = engine->output.size();
    sendText(engine, text);
    size_t at = waitForOutputFrom(engine, "bestmove ", from, timeout);
    EXPECT_NE(at, std::string::npos) << engine->output.substr(from);
    if (at == std::string::npos) return engine->output.substr(from);
    size_t end = waitForOutputFrom(engine, "\n", at, timeout);
    return engine->output.substr(from, end + 1 - from);
}

long long nodesOf(const std::string& infoLine) {
    std::smatch nodes;
    if (!std::regex_search(infoLine, nodes, std::regex(" nodes (\\d+) "))) return -1;
    return std::stoll(nodes[1]);
}

const std::string UCI_MIDDLEGAME = std::string("position fen ") + MIDDLEGAME + "\n";

// go depth, go infinite and stop, ponder and ponderhit, each ending with a
// best move; the nodes grow from line to line.
TEST(FourThreadsUci, DepthInfiniteAndPonder) {
    EngineProcess engine;
    startUci(&engine);
    std::string output = searchOf(&engine, UCI_MIDDLEGAME + "go depth 7\n");
    std::vector<std::string> lines = linesOf(output);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2].rfind("info depth 7 ", 0), 0u) << output;
    long long last = 0;
    for (const std::string& line : lines) {
        if (line.rfind("info depth", 0) != 0) continue;
        EXPECT_GE(nodesOf(line), last) << output;
        last = nodesOf(line);
    }
    EXPECT_TRUE(std::regex_match(lines.back(), std::regex("bestmove [a-h][1-8][a-h][1-8]( ponder ....)?"))) << output;

    sendText(&engine, UCI_MIDDLEGAME + "go infinite\n");
    ASSERT_TRUE(waitForOutput(&engine, "info depth 6 ")) << engine.output;
    EXPECT_NE(searchOf(&engine, "stop\n").find("bestmove "), std::string::npos);

    sendText(&engine, "position startpos moves e2e4\ngo ponder wtime 10000 btime 10000\n");
    ASSERT_TRUE(waitForOutput(&engine, "info depth 5 ")) << engine.output;
    output = searchOf(&engine, "ponderhit\n");
    EXPECT_NE(output.find("bestmove "), std::string::npos) << output;
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// MultiPV and searchmoves: one line per listed move, the best move among
// them.
TEST(FourThreadsUci, MultiPvAndSearchmoves) {
    EngineProcess engine;
    startUci(&engine);
    std::string output = searchOf(&engine, "setoption name MultiPV value 3\n" + UCI_MIDDLEGAME +
                                               "go depth 6 searchmoves d3d4 h2h3 a4a5\n");
    std::set<std::string> firstMoves;
    std::regex line("info depth 6 multipv [123] score cp -?\\d+ time \\d+ nodes \\d+ nps \\d+ pv (\\S+).*");
    for (const std::string& text : linesOf(output)) {
        std::smatch m;
        if (std::regex_match(text, m, line)) firstMoves.insert(m[1]);
    }
    EXPECT_EQ(firstMoves, (std::set<std::string>{"d3d4", "h2h3", "a4a5"})) << output;
    EXPECT_TRUE(std::regex_match(linesOf(output).back(), std::regex("bestmove (d3d4|h2h3|a4a5)( ponder ....)?")))
        << output;
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// A node budget ("go nodes", a strength level's) is searched by one thread:
// it stops at the budget as it does with one thread.
TEST(FourThreadsUci, NodeBudgetsAreKept) {
    EngineProcess engine;
    startUci(&engine);
    std::string output = searchOf(&engine, UCI_MIDDLEGAME + "go nodes 20000\n");
    std::vector<std::string> lines = linesOf(output);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_GE(nodesOf(lines[lines.size() - 2]), 20000) << output;
    EXPECT_LE(nodesOf(lines[lines.size() - 2]), 20500) << output;
    output = searchOf(&engine, "setoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value 1100\n" +
                                   UCI_MIDDLEGAME + "go depth 20\n");
    lines = linesOf(output);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_GE(nodesOf(lines[lines.size() - 2]), 3223) << output;
    EXPECT_LT(nodesOf(lines[lines.size() - 2]), 3223 + 3000) << output;
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

TEST(FourThreadsUci, ThreadsRefusesBadValues) {
    EngineProcess engine;
    startUci(&engine);
    sendText(&engine, "setoption name Threads value 0\nsetoption name Threads value 257\n"
                      "setoption name Threads value many\nsetoption name Threads value 256\nisready\n");
    ASSERT_TRUE(waitForOutput(&engine, "readyok\n"));
    EXPECT_EQ(engine.output,
              "info string setoption: Threads takes a whole number from 1 to 256, not 0\n"
              "info string setoption: Threads takes a whole number from 1 to 256, not 257\n"
              "info string setoption: Threads takes a whole number from 1 to 256, not many\n"
              "readyok\n");
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

}  // namespace
