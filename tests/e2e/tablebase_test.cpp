// Syzygy tables end to end, in both protocols: the options, the report of
// a path, table scores in UCI's info and xboard's thinking lines, the move
// that keeps a win within the fifty-move rule, bad files, and searches of
// four threads that probe at once.  The tables are the repository's own
// (tests/data/syzygy).  A build without tablebase support skips them (its
// option lists, without the tables' lines, are compared by the UCI and
// reply tests).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "engine_output.h"
#include "search/tablebase.h"
#include "test_support.h"

namespace {

using namespace varno_test;
namespace fs = std::filesystem;

const std::string TABLES = VARNO_SOURCE_DIR "/tests/data/syzygy";
const std::string FOUND = "Syzygy tablebases: 6 WDL tables, up to 4 men (TB_LARGEST 4)";

// Only the rook move c7e7 still mates before the fifty-move count runs out
// (the library's DTZ); at depth 3 the search alone plays c7d7.
const char* const KEEP_THE_WIN = "8/2R5/1K6/8/8/3k4/8/8 w - - 76 1";
// Black draws only by taking the queen.
const char* const TAKE_THE_QUEEN = "8/8/8/8/8/2k5/1r6/KQ6 b - - 0 1";
// Five men: the tables come in after the first capture.
const char* const FIVE_MEN = "8/8/8/8/8/2k5/1r4P1/KQ6 w - - 0 1";

#define SKIP_WITHOUT_TABLES() \
    if (!varno::TABLEBASES_BUILT) GTEST_SKIP() << "built without tablebase support"

void startUci(EngineProcess* engine, const std::string& options = "") {
    ASSERT_TRUE(startEngine(engine));
    sendText(engine, "uci\n" + options);
    ASSERT_TRUE(waitForOutput(engine, "uciok\n"));
    engine->output.clear();
}

// Sends text, then "isready"; everything up to "readyok".
std::string exchange(EngineProcess* engine, const std::string& text) {
    const size_t from = engine->output.size();
    sendText(engine, text + "isready\n");
    const size_t at = waitForOutputFrom(engine, "readyok\n", from, 30);
    EXPECT_NE(at, std::string::npos) << engine->output;
    return engine->output.substr(from, at == std::string::npos ? std::string::npos : at - from);
}

// Sends text ending in a "go"; everything up to and with the "bestmove" line.
std::string searchOf(EngineProcess* engine, const std::string& text) {
    const size_t from = engine->output.size();
    sendText(engine, text);
    const size_t at = waitForOutputFrom(engine, "bestmove ", from, 60);
    EXPECT_NE(at, std::string::npos) << engine->output;
    if (at == std::string::npos) return engine->output.substr(from);
    const size_t end = waitForOutputFrom(engine, "\n", at, 60);
    return engine->output.substr(from, end + 1 - from);
}

std::string bestmoveOf(const std::string& output) {
    const size_t at = output.rfind("bestmove ");
    if (at == std::string::npos) return "";
    const size_t end = output.find_first_of(" \n", at + 9);
    return output.substr(at + 9, end - at - 9);
}

// The last info line before "bestmove".
std::string lastInfo(const std::string& output) {
    const size_t best = output.rfind("bestmove ");
    const size_t at = output.rfind("info depth ", best);
    if (at == std::string::npos) return "";
    return output.substr(at, output.find('\n', at) - at);
}

TEST(TablebaseUci, PathReportAndRefusedValues) {
    SKIP_WITHOUT_TABLES();
    EngineProcess engine;
    startUci(&engine);
    EXPECT_EQ(exchange(&engine, "setoption name SyzygyPath value " + TABLES + "\n"),
              "info string " + FOUND + "\n");
    EXPECT_EQ(exchange(&engine, "setoption name SyzygyPath value /no/such/folder\n"),
              "info string no Syzygy tables found in /no/such/folder: tablebases off\n");
    EXPECT_EQ(exchange(&engine, "setoption name SyzygyPath value <empty>\n"),
              "info string no Syzygy path: tablebases off\n");
    EXPECT_EQ(exchange(&engine, "setoption name SyzygyProbeDepth value 0\n"
                                "setoption name SyzygyProbeDepth value 65\n"
                                "setoption name Syzygy50MoveRule value maybe\n"),
              "info string setoption: SyzygyProbeDepth takes a whole number from 1 to 64, not 0\n"
              "info string setoption: SyzygyProbeDepth takes a whole number from 1 to 64, not 65\n"
              "info string setoption: Syzygy50MoveRule takes true or false, not maybe\n");
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// The table result shows as a score beyond every evaluation (12700
// centipawns for a win), and the hits are counted.
TEST(TablebaseUci, ScoresMovesAndHits) {
    SKIP_WITHOUT_TABLES();
    EngineProcess engine;
    startUci(&engine, "setoption name SyzygyPath value " + TABLES + "\n");

    std::string output = searchOf(&engine, std::string("position fen ") + KEEP_THE_WIN + "\ngo depth 3\n");
    EXPECT_EQ(bestmoveOf(output), "c7e7") << output;
    EXPECT_TRUE(std::regex_match(lastInfo(output),
                                 std::regex("info depth \\d+ score cp 12700 time \\d+ nodes \\d+ nps \\d+ "
                                            "tbhits [1-9]\\d* pv c7e7.*")))
        << output;

    output = searchOf(&engine, std::string("position fen ") + TAKE_THE_QUEEN + "\ngo depth 4\n");
    EXPECT_EQ(bestmoveOf(output), "b2b1") << output;
    EXPECT_NE(lastInfo(output).find(" score cp 0 "), std::string::npos) << output;

    // The same position a move later: White, to move, wins.
    output = searchOf(&engine, "position fen 8/8/8/8/8/2k5/1r6/KQ6 w - - 0 1\ngo depth 4\n");
    EXPECT_NE(lastInfo(output).find(" score cp 12700 "), std::string::npos) << output;

    // Tables off: the search alone, and no hits shown.
    exchange(&engine, "setoption name SyzygyPath value\n");
    output = searchOf(&engine, std::string("position fen ") + KEEP_THE_WIN + "\ngo depth 3\n");
    EXPECT_EQ(output.find("tbhits"), std::string::npos) << output;
    EXPECT_EQ(bestmoveOf(output), "c7d7") << output;
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// The FEN's half-move clock counts: at 99, every move but a mate draws.
TEST(TablebaseUci, TheFensHalfmoveClockCounts) {
    EngineProcess engine;
    startUci(&engine);
    const std::string output = searchOf(&engine, "position fen 8/8/8/4k3/8/8/8/KR6 w - - 99 80\ngo depth 4\n");
    EXPECT_NE(lastInfo(output).find(" score cp 0 "), std::string::npos) << output;
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

TEST(TablebaseXboard, EgtpathAndTableScoresInThinkingLines) {
    SKIP_WITHOUT_TABLES();
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine));
    sendText(&engine, "xboard\nprotover 2\n");
    ASSERT_TRUE(waitForOutput(&engine, "feature done=1\n\n"));
    EXPECT_NE(engine.output.find("feature egt=\"syzygy\"\n"), std::string::npos);
    size_t from = engine.output.size();
    sendText(&engine, "egtpath syzygy " + TABLES + "\nping 1\n");
    ASSERT_NE(waitForOutputFrom(&engine, "pong 1", from), std::string::npos);
    EXPECT_EQ(engine.output.substr(from), "\n\n" + FOUND + "\n\n\n\npong 1\n") << engine.output;

    from = engine.output.size();
    sendText(&engine, "egtpath gaviota /tb\nping 2\n");
    ASSERT_NE(waitForOutputFrom(&engine, "pong 2", from), std::string::npos);
    EXPECT_EQ(engine.output.substr(from), "\n\nError (unsupported tablebases): egtpath gaviota\n\n\npong 2\n");

    from = engine.output.size();
    sendText(&engine, "option Syzygy Probe Depth=0\noption Syzygy 50 Move Rule=1\nping 3\n");
    ASSERT_NE(waitForOutputFrom(&engine, "pong 3", from), std::string::npos);
    EXPECT_EQ(engine.output.substr(from),
              "\n\nError (bad value): option Syzygy Probe Depth=0\n\n\n\npong 3\n");

    from = engine.output.size();
    sendText(&engine, std::string("new\nforce\nsetboard ") + KEEP_THE_WIN + "\npost\nsd 3\ngo\n");
    ASSERT_NE(nextEngineMove(&engine, &from, 60), "");
    const std::vector<Thinking> lines = thinkingLines(engine.output);
    ASSERT_FALSE(lines.empty()) << engine.output;
    EXPECT_EQ(lines.back().centipawns, 12700) << engine.output;
    ASSERT_FALSE(lines.back().moves.empty());
    EXPECT_EQ(lines.back().moves[0], "Re7") << engine.output;
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// The library's own line about a truncated file never reaches the GUI; the
// report names the files skipped.
TEST(TablebaseXboard, BadFilesAreNamedAndTheLibrarysLinesKeptAway) {
    SKIP_WITHOUT_TABLES();
    const fs::path dir = fs::current_path() / "bad_tables";
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto copy = [&](const std::string& from, const std::string& to, size_t bytes) {
        std::ifstream in(TABLES + "/" + from, std::ios::binary);
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream out(dir / to, std::ios::binary);
        out.write(data.data(), static_cast<std::streamsize>(std::min(bytes, data.size())));
    };
    copy("KQvK.rtbw", "KQvK.rtbw", 150);
    copy("KRvK.rtbz", "KRvK.rtbw", SIZE_MAX);
    copy("KPvK.rtbw", "KPvK.rtbw", SIZE_MAX);
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine));
    size_t from = engine.output.size();
    sendText(&engine, "xboard\negtpath syzygy " + dir.string() + "\nping 1\n");
    ASSERT_NE(waitForOutputFrom(&engine, "pong 1", from), std::string::npos);
    EXPECT_EQ(engine.output.find("Incomplete"), std::string::npos) << engine.output;
    EXPECT_NE(engine.output.find("\nSyzygy tablebases: 1 WDL table, up to 3 men (TB_LARGEST 3); skipped " +
                                 (dir / "KQvK.rtbw").string() + " (incomplete), " +
                                 (dir / "KRvK.rtbw").string() + " (not a WDL table)\n\n"),
              std::string::npos)
        << engine.output;
    // The refused rook table's material is searched without it.
    from = engine.output.size();
    sendText(&engine, "new\nforce\nsetboard 8/8/8/4k3/8/8/8/KR6 w - - 0 1\nsd 4\ngo\n");
    EXPECT_NE(nextEngineMove(&engine, &from, 60), "");
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// Four threads probe at once (the ThreadSanitizer run covers this), and a
// path change between searches with four threads.
TEST(TablebaseThreads, FourThreadsProbeTogether) {
    SKIP_WITHOUT_TABLES();
    EngineProcess engine;
    startUci(&engine, "setoption name Threads value 4\nsetoption name SyzygyPath value " + TABLES + "\n");
    std::string output = searchOf(&engine, std::string("position fen ") + FIVE_MEN + "\ngo depth 9\n");
    EXPECT_FALSE(bestmoveOf(output).empty()) << output;
    EXPECT_TRUE(std::regex_search(lastInfo(output), std::regex(" tbhits [1-9]"))) << output;
    EXPECT_EQ(exchange(&engine, "setoption name SyzygyPath value " + TABLES + "\n"),
              "info string " + FOUND + "\n");
    output = searchOf(&engine, std::string("position fen ") + TAKE_THE_QUEEN + "\ngo depth 6\n");
    EXPECT_EQ(bestmoveOf(output), "b2b1") << output;
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

}  // namespace
