// UCI sessions end to end: the real binary started, "uci" as its first
// command, and its replies compared as exact texts.  The figures of time,
// node count and speed in "info" lines are the only parts replaced before
// the comparison; every "info" line is checked against the line's form.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "book/book_file.h"
#include "position/position.h"
#include "search/newgame.h"
#include "test_support.h"

namespace {

using namespace varno_test;
namespace fs = std::filesystem;

const char* const UCI_IDENTITY =
    "id name Varno 0.5.1 RW\n"
    "id author Quennick\n"
    "option name Hash type spin default 32 min 1 max 4096\n"
    "option name Threads type spin default 1 min 1 max 256\n"
    "option name PawnHash type spin default 8 min 1 max 4096\n"
    "option name PieceHash type spin default 8 min 1 max 4096\n"
    "option name OwnBook type check default true\n"
    "option name Ponder type check default true\n"
    "option name BookFile type string default <empty>\n"
    "option name MultiPV type spin default 1 min 1 max 64\n"
    "option name UCI_LimitStrength type check default false\n"
    "option name UCI_Elo type spin default 1900 min 1100 max 1900\n"
    "option name UCI_AnalyseMode type check default false\n"
    "option name UCI_Chess960 type check default false\n"
    "option name Move Overhead type spin default 10 min 0 max 5000\n"
    "uciok\n";

// What a run prints before its first line: the banner and the newline of
// the (empty) command line.
std::string startText() { return std::string(BANNER) + "\n"; }

// White mates with the rook on the back rank: a1a8, or e.g. e2e8 once the
// rook stands on e2.
const char* const BACK_RANK = "6k1/5ppp/8/8/8/8/8/R5K1 w - -";

// "time", "nodes" and "nps" figures replaced by letters.
std::string normalized(const std::string& text) {
    static const std::regex figures(" time \\d+ nodes \\d+ nps \\d+");
    return std::regex_replace(text, figures, " time T nodes N nps S");
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
        lines.push_back(text.substr(from, at - from));
    if (from < text.size()) lines.push_back(text.substr(from));
    return lines;
}

// Every info line of a search has the form a GUI parses.
void expectInfoLinesWellFormed(const std::string& text) {
    static const std::regex thinking(
        "info depth \\d+( multipv \\d+)? score (cp -?\\d+|mate -?\\d+) time \\d+ nodes \\d+ nps \\d+"
        "( pv( [a-h][1-8][a-h][1-8][qrbn]?)+)?");
    for (const std::string& line : linesOf(text)) {
        if (line.rfind("info ", 0) != 0 || line.rfind("info string ", 0) == 0) continue;
        EXPECT_TRUE(std::regex_match(line, thinking)) << line;
    }
}

size_t countOf(const std::string& text, const std::string& needle) {
    size_t count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) count++;
    return count;
}

// A UCI engine with the identity read; output then holds what follows.
void startUci(EngineProcess* engine, const std::string& dir = "") {
    ASSERT_TRUE(startEngine(engine, "", dir));
    sendText(engine, "uci\n");
    ASSERT_TRUE(waitForOutput(engine, "uciok\n"));
    ASSERT_EQ(engine->output, startText() + UCI_IDENTITY);
    engine->output.clear();
}

// Sends text, then "isready", and returns everything up to "readyok".
std::string exchange(EngineProcess* engine, const std::string& text, double timeout = 10) {
    size_t from = engine->output.size();
    sendText(engine, text + "isready\n");
    size_t at = waitForOutputFrom(engine, "readyok\n", from, timeout);
    EXPECT_NE(at, std::string::npos) << engine->output;
    return at == std::string::npos ? engine->output.substr(from)
                                   : engine->output.substr(from, at - from);
}

// Sends text ending in a "go" and returns its output up to "bestmove ...".
std::string searchOf(EngineProcess* engine, const std::string& text, double timeout = 20) {
    size_t from = engine->output.size();
    sendText(engine, text);
    size_t at = waitForOutputFrom(engine, "bestmove ", from, timeout);
    EXPECT_NE(at, std::string::npos) << engine->output;
    if (at == std::string::npos) return engine->output.substr(from);
    size_t end = waitForOutputFrom(engine, "\n", at, timeout);
    return engine->output.substr(from, end + 1 - from);
}

// The last line of a search's output.
std::string lastLine(const std::string& text) {
    std::vector<std::string> lines = linesOf(text);
    return lines.empty() ? "" : lines.back();
}

// --- The protocol switch ------------------------------------------------------

TEST(UciSession, IdentifiesItselfAnswersIsreadyAndQuits) {
    int status = -1;
    std::string output = runEngine("uci\nisready\nquit\n", "", &status);
    EXPECT_EQ(output, startText() + UCI_IDENTITY + "readyok\n");
    EXPECT_EQ(status, 0);
}

// Empty lines before it do not count; a CR-LF GUI is understood.
TEST(UciSession, StartsAfterEmptyLinesAndWithCarriageReturns) {
    std::string output = runEngine("\n\nuci\r\nisready\r\nquit\r\n");
    EXPECT_EQ(output, startText() + "\n\n" + UCI_IDENTITY + "readyok\n");
}

// Only the first command switches: after an xboard command "uci" is just a
// word, and the xboard replies stay as they are.
TEST(UciSession, UciAfterAnotherCommandIsNoSwitch) {
    std::string output = runEngine("ping 1\nuci\nisready\n");
    EXPECT_EQ(output, startText() + "\n\npong 1\n\n\nError (unknown command): uci\n"
                                     "\n\nError (unknown command): isready\n");
}

TEST(UciSession, UnknownWordsAreSkippedAndUnknownCommandsIgnored) {
    int status = -1;
    std::string output = runEngine("uci\nfoo bar\nhello isready\nxboard\nnew\n\nquit\n", "", &status);
    EXPECT_EQ(output, startText() + UCI_IDENTITY + "readyok\n");
    EXPECT_EQ(status, 0);
}

// --- Searches -----------------------------------------------------------------------

struct SearchCase {
    const char* name;
    std::string lines;     // position and go
    std::string last;      // the last info line (normalized) and the bestmove
};

std::ostream& operator<<(std::ostream& out, const SearchCase& c) { return out << c.name; }

class UciSearch : public testing::TestWithParam<SearchCase> {};

TEST_P(UciSearch, EndsWithTheExpectedReportAndBestmove) {
    const SearchCase& c = GetParam();
    EngineProcess engine;
    startUci(&engine);
    std::string output = searchOf(&engine, c.lines);
    expectInfoLinesWellFormed(output);
    EXPECT_EQ(countOf(output, "bestmove"), 1u) << output;
    std::vector<std::string> lines = linesOf(normalized(output));
    ASSERT_GE(lines.size(), 2u) << output;
    EXPECT_EQ(lines[lines.size() - 2] + "\n" + lines.back() + "\n", c.last) << output;
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Uci, UciSearch,
    testing::Values(
        SearchCase{"MateInOne", std::string("position fen ") + BACK_RANK + "\ngo depth 4\n",
                   "info depth 2 score mate 1 time T nodes N nps S pv a1a8\nbestmove a1a8\n"},
        // Black's one legal move walks into the mate: the search ends after
        // its first iteration.
        SearchCase{"MatedInOneWithASingleMove", "position fen k7/8/1K6/8/8/8/8/7R b - -\ngo depth 10\n",
                   "info depth 2 score mate -1 time T nodes N nps S pv a8b8 h1h8\nbestmove a8b8 ponder h1h8\n"},
        SearchCase{"Checkmated", "position fen R5k1/5ppp/8/8/8/8/8/6K1 b - -\ngo wtime 1000 btime 1000\n",
                   "info depth 2 score mate 0 time T nodes N nps S\nbestmove 0000\n"},
        SearchCase{"Stalemate", "position fen 7k/5Q2/6K1/8/8/8/8/8 b - -\ngo movetime 500\n",
                   "info depth 2 score cp 0 time T nodes N nps S\nbestmove 0000\n"}),
    [](const testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

// The depth asked for is the depth reported last, one ply too (a single
// iteration of one ply, as "sd 1" searches).
TEST(UciSession, GoDepthStopsAtThatDepth) {
    EngineProcess engine;
    startUci(&engine);
    const std::string middlegame =
        "position fen r1bq1rk1/pp4bp/2np4/2p1p1p1/P1N1P3/1P1P1NP1/1BP1QPKP/1R3R2 w - -\n";
    for (const auto& [asked, reported] : {std::pair{"1", "1"}, std::pair{"2", "2"}, std::pair{"3", "3"}, std::pair{"5", "5"}}) {
        std::string output = searchOf(&engine, middlegame + "go depth " + asked + "\n");
        expectInfoLinesWellFormed(output);
        std::vector<std::string> lines = linesOf(output);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2].rfind(std::string("info depth ") + reported + " ", 0), 0u) << output;
        EXPECT_EQ(output.find(std::string("info depth ") + std::to_string(std::stoi(reported) + 1)),
                  std::string::npos) << output;
    }
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// "infinite" answers only on "stop", even when the search has ended by
// itself; "isready" is answered while it runs.  So does "go ponder" until
// "ponderhit".
TEST(UciSession, InfiniteAndPonderWaitForStopOrPonderhit) {
    EngineProcess engine;
    startUci(&engine);
    std::string mate = std::string("position fen ") + BACK_RANK + "\n";
    for (const char* go : {"go infinite\n", "go ponder wtime 1000 btime 1000\n"}) {
        sendText(&engine, mate + go);
        ASSERT_TRUE(waitForOutput(&engine, "pv a1a8\n")) << engine.output;
        collectOutput(&engine, 0.3);
        EXPECT_EQ(engine.output.find("bestmove"), std::string::npos) << engine.output;
        EXPECT_EQ(exchange(&engine, "").find("bestmove"), std::string::npos);
        std::string answer = searchOf(&engine, go[3] == 'i' ? "stop\n" : "ponderhit\n");
        EXPECT_EQ(answer, "bestmove a1a8\n");
        engine.output.clear();
    }
    // A running search: readyok at once, one bestmove after stop, none after
    // a second stop.
    sendText(&engine, "position startpos moves e2e4 c7c6 a2a3 a7a6 h2h3\ngo infinite\n");
    ASSERT_TRUE(waitForOutput(&engine, "info depth 4 ")) << engine.output;
    EXPECT_EQ(exchange(&engine, "").find("bestmove"), std::string::npos);
    std::string answer = searchOf(&engine, "stop\n");
    EXPECT_TRUE(std::regex_match(lastLine(answer), std::regex("bestmove [a-h][1-8][a-h][1-8] ponder [a-h][1-8][a-h][1-8]")))
        << answer;
    EXPECT_EQ(exchange(&engine, "stop\n"), "");
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
    EXPECT_EQ(countOf(engine.output, "bestmove"), 1u);
}

// A ponder search that is hit goes on as the engine's own, with the clock
// of the "go ponder" line; one that is missed answers "stop" at once.
TEST(UciSession, PonderhitTurnsThePonderSearchIntoTheEnginesOwn) {
    EngineProcess engine;
    startUci(&engine);
    sendText(&engine, "setoption name OwnBook value false\nposition startpos moves e2e4\n"
                      "go ponder wtime 2000 btime 2000 winc 0 binc 0\n");
    ASSERT_TRUE(waitForOutput(&engine, "info depth 3 ")) << engine.output;
    std::string hit = searchOf(&engine, "ponderhit\n", 10);
    EXPECT_TRUE(std::regex_search(hit, std::regex("bestmove [a-h][1-8][a-h][1-8]"))) << hit;
    expectInfoLinesWellFormed(hit);

    engine.output.clear();
    sendText(&engine, "position startpos moves d2d4\ngo ponder wtime 2000 btime 2000\n");
    ASSERT_TRUE(waitForOutput(&engine, "info depth 3 ")) << engine.output;
    std::string missed = searchOf(&engine, "stop\n");
    EXPECT_EQ(countOf(missed, "bestmove"), 1u);
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// The same guard as in xboard mode brings the move in before the GUI's
// clock runs out, however short it is.
TEST(UciSession, TimedSearchesAnswerWithinTheClock) {
    EngineProcess engine;
    startUci(&engine);
    const std::string middlegame =
        "position fen r1bq1rk1/pp4bp/2np4/2p1p1p1/P1N1P3/1P1P1NP1/1BP1QPKP/1R3R2 w - -\n";
    for (const char* go : {"go wtime 300 btime 300\n", "go movetime 200\n",
                           "go wtime 500 btime 500 winc 100 binc 100 movestogo 1\n", "go wtime 0 btime 0\n"}) {
        std::string output = searchOf(&engine, middlegame + go, 3);
        EXPECT_TRUE(std::regex_match(lastLine(output), std::regex("bestmove [a-h][1-8][a-h][1-8].*"))) << go << output;
    }
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// The deepest iteration the "info depth" lines of a search's output report.
int deepestIteration(const std::string& output) {
    int deepest = 0;
    static const std::regex depth("^info depth (\\d+) ");
    for (const std::string& line : linesOf(output)) {
        std::smatch found;
        if (std::regex_search(line, found, depth)) deepest = std::max(deepest, std::stoi(found[1]));
    }
    return deepest;
}

// A clock with nothing left beyond the move overhead (10 ms) is answered at
// once: the move at hand, never an iteration beyond the first, however long
// the search could otherwise take.  With 30 ms left the plan has no time
// beyond the first iteration either.  Every answer is a move of the
// position.
TEST(UciSession, ANearlySpentClockSearchesNoIterationBeyondTheFirst) {
    EngineProcess engine;
    startUci(&engine);
    const std::string middlegame =
        "setoption name OwnBook value false\n"
        "position fen r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8\n";
    for (const char* go : {"go wtime 10 btime 10\n", "ucinewgame\ngo wtime 10 btime 10 winc 10 binc 10\n",
                           "go wtime 30 btime 30\n", "go wtime 5 btime 5 movestogo 1\n"}) {
        std::string output = searchOf(&engine, middlegame + go);
        EXPECT_LE(deepestIteration(output), 2) << go << output;
        EXPECT_EQ(countOf(output, "bestmove"), 1u) << go << output;
        EXPECT_TRUE(std::regex_match(lastLine(output), std::regex("bestmove [a-h][1-8][a-h][1-8]( ponder ....)?")))
            << go << output;
        expectInfoLinesWellFormed(output);
    }
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// A ponder search knows no clock until the hit: on a clock that leaves
// nothing it still searches deep, and after "ponderhit" answers at once.
TEST(UciSession, ThePonderSearchsClockStartsAtTheHit) {
    EngineProcess engine;
    startUci(&engine);
    sendText(&engine, "setoption name OwnBook value false\nposition startpos moves e2e4\n"
                      "go ponder wtime 10 btime 10\n");
    ASSERT_TRUE(waitForOutput(&engine, "info depth 5 ")) << engine.output;
    std::string hit = searchOf(&engine, "ponderhit\n");
    EXPECT_TRUE(std::regex_search(hit, std::regex("bestmove [a-h][1-8][a-h][1-8]"))) << hit;
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// "Move Overhead" takes 0 to 5000 ms.
TEST(UciSession, MoveOverheadTakesMillisecondsUpToFiveSeconds) {
    EngineProcess engine;
    startUci(&engine);
    EXPECT_EQ(exchange(&engine,
                       "setoption name Move Overhead value 5001\n"
                       "setoption name Move Overhead value -1\n"
                       "setoption name move overhead value 0\n"
                       "setoption name Move Overhead value 5000\n"),
              "info string setoption: Move Overhead takes a whole number from 0 to 5000, not 5001\n"
              "info string setoption: Move Overhead takes a whole number from 0 to 5000, not -1\n");
    // Five seconds of overhead on a five-second clock leave nothing.
    std::string output = searchOf(&engine, "setoption name OwnBook value false\nposition startpos moves e2e4\n"
                                           "go wtime 5000 btime 5000\n");
    EXPECT_LE(deepestIteration(output), 2) << output;
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// "go movetime" searches until its time is nearly spent: the search's own
// report at its end says how long it ran, whatever the machine's speed.  It
// still answers within the time, with a generous bound for a slow build.
TEST(UciSession, MovetimeUsesMostOfItsTime) {
    EngineProcess engine;
    startUci(&engine);
    const std::string middlegame =
        "position fen r1bq1rk1/pp4bp/2np4/2p1p1p1/P1N1P3/1P1P1NP1/1BP1QPKP/1R3R2 w - -\n";
    for (int moveTime : {100, 1000}) {
        auto sent = std::chrono::steady_clock::now();
        std::string output = searchOf(&engine, middlegame + "go movetime " + std::to_string(moveTime) + "\n");
        double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
        std::vector<std::string> lines = linesOf(output);
        ASSERT_GE(lines.size(), 2u) << output;
        std::smatch time;
        std::string report = lines[lines.size() - 2];
        ASSERT_TRUE(std::regex_search(report, time, std::regex(" time (\\d+) "))) << output;
        EXPECT_GE(std::stoll(time[1]), moveTime * 6 / 10) << output;
        EXPECT_LT(waited, moveTime / 1000.0 + 2) << output;
    }
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// The limit is tested where the search polls its clock and before every
// capture of the quiescence search: the search ends within a few moves of
// it (each node on the path finishes the move it is making), also in a
// position whose capture trees are huge.
TEST(UciSession, NodeLimitEndsTheSearch) {
    EngineProcess engine;
    startUci(&engine);
    for (const char* position : {"position startpos moves e2e4 c7c6 a2a3 a7a6 h2h3\n",
                                 "position fen r3k2r/p1ppqpb1/bn1np3/3PN3/1p2P3/2NrQ1p1/PPPBBPPP/R1K2R2 w - -\n"}) {
        std::string output = searchOf(&engine, std::string(position) + "go nodes 20000\n");
        std::vector<std::string> lines = linesOf(output);
        ASSERT_GE(lines.size(), 2u);
        std::smatch nodes;
        std::string report = lines[lines.size() - 2];
        ASSERT_TRUE(std::regex_search(report, nodes, std::regex(" nodes (\\d+) "))) << output;
        EXPECT_GE(std::stoll(nodes[1]), 20000) << position;
        EXPECT_LE(std::stoll(nodes[1]), 20500) << position;
        EXPECT_EQ(output.find("info depth 12 "), std::string::npos) << output;
    }
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// A "go" answered at once (by "stop", or by a command that ends it) is
// answered with a move of its own position, never with the move of the
// search before it, however soon the answer comes.
TEST(UciSession, AnAnswerComesFromTheGosOwnPosition) {
    EngineProcess engine;
    startUci(&engine);
    const std::set<std::string> whiteMoves = {"a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3",
                                              "d2d4", "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4",
                                              "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"};
    for (const char* after : {"stop", "ucinewgame", "position startpos", "go depth 1",
                              "setoption name Hash value 32"}) {
        for (int round = 0; round < 3; round++) {
            searchOf(&engine, "position startpos moves e2e4\ngo depth 4\n");
            std::string answer = searchOf(&engine, std::string("position startpos\ngo movetime 500\n") + after + "\n");
            std::smatch best;
            ASSERT_TRUE(std::regex_search(answer, best, std::regex("bestmove ([a-h][1-8][a-h][1-8])"))) << answer;
            EXPECT_EQ(whiteMoves.count(best[1]), 1u) << after << ": " << answer;
            exchange(&engine, "stop\n");
        }
    }
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// --- Positions ---------------------------------------------------------------------

struct PositionCase {
    const char* name;
    std::string position;   // the position line
    std::string reply;      // what it prints
    std::string best;       // bestmove of "go depth 2" afterwards
};

std::ostream& operator<<(std::ostream& out, const PositionCase& c) { return out << c.name; }

class UciPosition : public testing::TestWithParam<PositionCase> {};

// Each case's last legal point is a position with a mate in one that none
// of the other points has, so the bestmove tells where the position stands.
TEST_P(UciPosition, StaysAtTheLastLegalPoint) {
    const PositionCase& c = GetParam();
    EngineProcess engine;
    startUci(&engine);
    // The position before: Black mates with a8a1.
    ASSERT_EQ(exchange(&engine, "setoption name OwnBook value false\nposition fen r5k1/8/8/8/8/8/5PPP/6K1 b - -\n"), "");
    EXPECT_EQ(exchange(&engine, c.position + "\n"), c.reply);
    std::string output = searchOf(&engine, "go depth 2\n");
    EXPECT_EQ(lastLine(output).substr(0, 13), "bestmove " + c.best) << output;
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

const std::string BACK_RANK_FEN = std::string("position fen ") + BACK_RANK;

INSTANTIATE_TEST_SUITE_P(
    Uci, UciPosition,
    testing::Values(
        PositionCase{"Moves", BACK_RANK_FEN + " moves a1a2 g8h8 a2e2 h8g8", "", "e2e8"},
        PositionCase{"UnknownMoveText", BACK_RANK_FEN + " moves a1a2 g8h8 a2e2 h8g8 zz",
                     "info string position: illegal move zz, the position is the one before it\n", "e2e8"},
        PositionCase{"MoveOfTheWrongSide", BACK_RANK_FEN + " moves a1a2 g8h8 a2e2 h8g8 g8h8 e2e8",
                     "info string position: illegal move g8h8, the position is the one before it\n", "e2e8"},
        // The knight guards f1: the king may not go there.
        PositionCase{"MoveIntoCheck", "position fen 6k1/5ppp/8/8/8/8/3n4/R5K1 w - - moves a1a3 g8h8 a3e3 h8g8 g1f1",
                     "info string position: illegal move g1f1, the position is the one before it\n", "e3e8"},
        PositionCase{"Castling", "position fen 4k3/8/8/8/8/8/8/4K2R w K - moves e1g1 e8d7 f1f2 d7e8 f2f8",
                     "", "e8f8"},
        PositionCase{"CastlingThroughCheck", "position fen 4kr2/8/8/8/8/8/8/4K2R w K - moves e1g1",
                     "info string position: illegal move e1g1, the position is the one before it\n", "h1f1"},
        PositionCase{"Promotions", "position fen 8/P7/8/8/8/8/6pk/K7 w - - moves a7a8q g2g1n a8h8", "", "h2g2"},
        PositionCase{"UnderPromotionUpperCase", "position fen 8/P7/8/8/8/8/7k/K7 w - - moves a7a8N h2g3 a8b6",
                     "", "g3f4"},
        PositionCase{"BadCharacter", "position fen 6k1/5ppp/8/8/8/8/8/R5K1w",
                     "info string position: bad FEN 6k1/5ppp/8/8/8/8/8/R5K1w (a character that has no place there)\n",
                     "a8a1"},
        PositionCase{"NoKings", "position fen 8/8/8/8/8/8/8/8 w - -",
                     "info string position: bad FEN 8/8/8/8/8/8/8/8 w - - (not one king each, or a rank, the board "
                     "or a piece list overfull)\n",
                     "a8a1"},
        PositionCase{"NineRanks", "position fen 6k1/5ppp/8/8/8/8/8/R5K1/8 w",
                     "info string position: bad FEN 6k1/5ppp/8/8/8/8/8/R5K1/8 w (not one king each, or a rank, the "
                     "board or a piece list overfull)\n",
                     "a8a1"},
        PositionCase{"SideToMoveNeitherWhiteNorBlack", "position fen 6k1/5ppp/8/8/8/8/8/R5K1 x - -",
                     "info string position: bad FEN 6k1/5ppp/8/8/8/8/8/R5K1 x - - (a character that has no "
                     "place there)\n",
                     "a8a1"},
        PositionCase{"SevenRanks", "position fen 6k1/5ppp/8/8/8/8/R5K1 w - -",
                     "info string position: bad FEN 6k1/5ppp/8/8/8/8/R5K1 w - - (a rank or the board short of "
                     "eight, or more than 8 pawns or 16 men a side)\n",
                     "a8a1"},
        PositionCase{"NinePawns", "position fen 6k1/5ppp/8/8/8/PPPPPPPP/P7/R5K1 w - -",
                     "info string position: bad FEN 6k1/5ppp/8/8/8/PPPPPPPP/P7/R5K1 w - - (a rank or the board "
                     "short of eight, or more than 8 pawns or 16 men a side)\n",
                     "a8a1"},
        PositionCase{"SideNotToMoveInCheck", "position fen R5k1/5ppp/8/8/8/8/8/6K1 w - -",
                     "info string position: bad FEN R5k1/5ppp/8/8/8/8/8/6K1 w - - (the side not to move is in check)\n",
                     "a8a1"},
        PositionCase{"NoSetUp", "position moves e2e4", "info string position: startpos or fen expected, not moves\n",
                     "a8a1"},
        PositionCase{"FenWithoutText", "position fen", "info string position: FEN expected after fen\n", "a8a1"},
        PositionCase{"WordInsteadOfMoves", BACK_RANK_FEN + " 0 1 a1a8",
                     "info string position: moves expected, not a1a8\n", "a1a8"}),
    [](const testing::TestParamInfo<PositionCase>& info) { return std::string(info.param.name); });

// A line far longer than an xboard line, and a game longer than the undo
// stack (which goes on from its position set up afresh, forgetting the
// fifty-move count too); the next line continues the game, and one that
// does not continue it is set up afresh.
TEST(UciSession, LongGamesAreFollowedMoveByMove) {
    EngineProcess engine;
    startUci(&engine);
    for (int shuffles : {15, 250}) {
        std::string game = BACK_RANK_FEN + " moves";
        for (int i = 0; i < shuffles; i++) game += " g1h1 g8h8 h1g1 h8g8";
        EXPECT_EQ(exchange(&engine, "setoption name OwnBook value false\n" + game + "\n"), "");
        EXPECT_EQ(lastLine(searchOf(&engine, "go depth 2\n")), "bestmove a1a8");
        EXPECT_EQ(lastLine(searchOf(&engine, game + " a1a2 g8h8 a2e2 h8g8\ngo depth 2\n")), "bestmove e2e8");
        EXPECT_EQ(lastLine(searchOf(&engine, game + " a1b1 g8h8 b1b2 h8g8\ngo depth 2\n")), "bestmove b2b8");
    }
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

TEST(UciSession, OverlongLineIsRefused) {
    EngineProcess engine;
    startUci(&engine);
    std::string line = "position startpos moves" + std::string(70000, ' ') + "e2e4\n";
    EXPECT_EQ(exchange(&engine, line), "info string line longer than 65535 bytes ignored\n");
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

TEST(UciSession, GoWithBadArgumentsStillSearches) {
    EngineProcess engine;
    startUci(&engine);
    std::string output = searchOf(&engine, BACK_RANK_FEN +
                                               "\ngo wtime 100000 btime -5 winc x searchmoves a1a9 e2e4 depth 3 "
                                               "mate frog\n");
    EXPECT_EQ(output.substr(0, output.find("info depth")),
              "info string go: btime -5 is negative, taken as 0\n"
              "info string go: winc needs a number, not x\n"
              "info string go: searchmoves: a1a9 is no legal move, left out\n"
              "info string go: searchmoves: e2e4 is no legal move, left out\n"
              "info string go: searchmoves lists no legal move, every move is searched\n"
              "info string go: mate needs a number, not frog\n");
    EXPECT_EQ(lastLine(output), "bestmove a1a8");
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// --- Several lines, chosen root moves, strength levels -------------------------------

// Each iteration reports its lines once complete, best first, each with its
// own exact score; the mate in the first line does not end the search.
// MultiPV 1 is the single line again.
TEST(UciSession, MultiPvReportsTheBestLinesOfEachIteration) {
    EngineProcess engine;
    startUci(&engine);
    const std::string mate = BACK_RANK_FEN + "\n";
    std::string single = normalized(searchOf(&engine, mate + "go depth 3\n"));
    EXPECT_EQ(normalized(searchOf(&engine, "setoption name MultiPV value 3\n" + mate + "go depth 3\n")),
              "info depth 2 multipv 1 score mate 1 time T nodes N nps S pv a1a8\n"
              "info depth 2 multipv 2 score cp 231 time T nodes N nps S pv a1a5 f7f6 a5a8 g8f7\n"
              "info depth 2 multipv 3 score cp 208 time T nodes N nps S pv g1f2 f7f5 a1a8 g8f7\n"
              "info depth 3 multipv 1 score mate 1 time T nodes N nps S pv a1a8\n"
              "info depth 3 multipv 2 score cp 238 time T nodes N nps S pv a1a5 f7f6 g1f2 g8f7\n"
              "info depth 3 multipv 3 score cp 202 time T nodes N nps S pv g1f2 f7f5 a1a8 g8f7 a8a7 f7f6\n"
              "bestmove a1a8\n");
    // Two legal moves: two lines, however many are asked for.
    EXPECT_EQ(normalized(searchOf(&engine, "setoption name MultiPV value 64\nposition fen 7k/8/8/8/8/8/8/K6r w - -\n"
                                           "go depth 2\n")),
              "info depth 2 multipv 1 score cp -513 time T nodes N nps S pv a1b2 h1e1\n"
              "info depth 2 multipv 2 score cp -517 time T nodes N nps S pv a1a2 h1e1\n"
              "bestmove a1b2 ponder h1e1\n");
    EXPECT_EQ(normalized(searchOf(&engine, "setoption name MultiPV value 1\n" + mate + "go depth 3\n")), single);
    EXPECT_EQ(single.find("multipv"), std::string::npos) << single;
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// "searchmoves" restricts the root to the legal moves listed: the mate is
// not played when it is not among them; every listed move is a line.
TEST(UciSession, SearchmovesRestrictsTheRoot) {
    EngineProcess engine;
    startUci(&engine);
    std::string output = searchOf(&engine, "setoption name MultiPV value 5\n" + BACK_RANK_FEN +
                                               "\ngo depth 3 searchmoves a1a2 g1g2 a1a1 g1f1 depth 4\n");
    expectInfoLinesWellFormed(output);
    EXPECT_EQ(output.substr(0, output.find("info depth")),
              "info string go: searchmoves: a1a1 is no legal move, left out\n");
    std::regex line("info depth 4 multipv (\\d) score cp -?\\d+ time \\d+ nodes \\d+ nps \\d+ pv (\\S+).*");
    std::set<std::string> firstMoves;
    for (const std::string& text : linesOf(output)) {
        std::smatch m;
        if (std::regex_match(text, m, line)) firstMoves.insert(m[2]);
    }
    EXPECT_EQ(firstMoves, (std::set<std::string>{"a1a2", "g1g2", "g1f1"})) << output;
    EXPECT_TRUE(std::regex_match(lastLine(output), std::regex("bestmove (a1a2|g1g2|g1f1)( ponder ....)?"))) << output;
    // The next "go" searches every move again.
    EXPECT_EQ(lastLine(searchOf(&engine, "setoption name MultiPV value 1\ngo depth 2\n")), "bestmove a1a8");
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

TEST(UciSession, LineAndLevelOptionsRefuseBadValues) {
    EngineProcess engine;
    startUci(&engine);
    EXPECT_EQ(exchange(&engine,
                       "setoption name MultiPV value 0\n"
                       "setoption name MultiPV value 65\n"
                       "setoption name multipv value 64\n"
                       "setoption name UCI_Elo value 1099\n"
                       "setoption name UCI_Elo value 1901\n"
                       "setoption name UCI_Elo value 1500\n"
                       "setoption name UCI_LimitStrength value 1\n"
                       "setoption name UCI_LimitStrength value TRUE\n"),
              "info string setoption: MultiPV takes a whole number from 1 to 64, not 0\n"
              "info string setoption: MultiPV takes a whole number from 1 to 64, not 65\n"
              "info string setoption: UCI_Elo takes a whole number from 1100 to 1900, not 1099\n"
              "info string setoption: UCI_Elo takes a whole number from 1100 to 1900, not 1901\n"
              "info string setoption: UCI_LimitStrength takes true or false, not 1\n");
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

long long nodesOf(const std::string& infoLine) {
    std::smatch nodes;
    if (!std::regex_search(infoLine, nodes, std::regex(" nodes (\\d+) "))) return -1;
    return std::stoll(nodes[1]);
}

// The lowest level stops at its node budget (3223 nodes) whatever the depth
// asked for; "go infinite" is analysis, at full strength; the level off is
// full strength again.
TEST(UciSession, LimitStrengthStopsAtTheNodeBudget) {
    EngineProcess engine;
    startUci(&engine);
    const std::string middlegame =
        "position fen r1bq1rk1/pp4bp/2np4/2p1p1p1/P1N1P3/1P1P1NP1/1BP1QPKP/1R3R2 w - -\n";
    std::string output = searchOf(&engine, "setoption name UCI_LimitStrength value true\n"
                                           "setoption name UCI_Elo value 1100\n" + middlegame + "go depth 20\n");
    expectInfoLinesWellFormed(output);
    std::vector<std::string> lines = linesOf(output);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_GE(nodesOf(lines[lines.size() - 2]), 3223) << output;
    EXPECT_LT(nodesOf(lines[lines.size() - 2]), 3223 + 3000) << output;
    EXPECT_EQ(output.find("multipv"), std::string::npos) << "the level's own lines are not shown";
    // The level's search takes about a millisecond: every line shows the
    // time it took, never 0 beside its node rate.
    for (const std::string& line : lines) {
        if (line.rfind("info depth ", 0) == 0) {
            EXPECT_EQ(line.find(" time 0 "), std::string::npos) << line;
        }
    }

    sendText(&engine, middlegame + "go infinite\n");
    ASSERT_TRUE(waitForOutput(&engine, "info depth 6 ")) << engine.output;
    searchOf(&engine, "stop\n");

    output = searchOf(&engine, "setoption name UCI_LimitStrength value false\n" + middlegame + "go depth 5\n");
    lines = linesOf(output);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2].rfind("info depth 5 ", 0), 0u) << output;
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// --- Options and the book ----------------------------------------------------------

TEST(UciSession, SetoptionRepliesAndRefusals) {
    EngineProcess engine;
    startUci(&engine);
    EXPECT_EQ(exchange(&engine,
                       "setoption name Hash value 64\n"
                       "setoption name pawnhash value 16\n"
                       "setoption name PieceHash value 2\n"
                       "setoption name Hash value 0\n"
                       "setoption name Hash value big\n"
                       "setoption name OwnBook value maybe\n"
                       "setoption name Ponder value false\n"
                       "setoption name Clear Hash\n"
                       "setoption Hash\n"),
              "info string main hashtable set to 48 MBytes, 4096 k Entrys\n"
              "info string pawn hashtable set to 12 MBytes, 1024 k Entrys\n"
              "info string piece hashtables set to 2 MBytes, 256 k Entrys each\n"
              "info string setoption: Hash takes a whole number from 1 to 4096, not 0\n"
              "info string setoption: Hash takes a whole number from 1 to 4096, not big\n"
              "info string setoption: OwnBook takes true or false, not maybe\n"
              "info string setoption: no option named Clear Hash\n"
              "info string setoption: name expected\n");
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

std::string bookAfterE4() {
    varno_test::setupFen(varno::START_FEN);
    varno::Move move;
    EXPECT_EQ(varno::textToMove("e2e4", &move, varno::rootMoves, varno::rootMovesEnd), 1);
    varno::makeMove(&varno::position, move);
    varno::BookEntry entry = varno::makeBookEntry(varno::bookKey(&varno::position, 1), 0.5f);
    varno::unmakeMove(&varno::position);
    return std::string(reinterpret_cast<const char*>(&entry), sizeof entry);
}

// A book move is answered at once, without thinking lines; OwnBook false
// searches instead.  An analysis ("go infinite", or any "go" with
// UCI_AnalyseMode on) searches the book position; UCI_AnalyseMode off
// plays from the book again.
TEST(UciSession, BookMovesAndOwnBook) {
    fs::path dir = fs::current_path() / "uci_book";
    fs::create_directories(dir);
    std::ofstream(dir / "openings.bin", std::ios::binary) << bookAfterE4();
    EngineProcess engine;
    startUci(&engine, dir.string());
    EXPECT_EQ(searchOf(&engine, "ucinewgame\nposition startpos\ngo wtime 10000 btime 10000\n"), "bestmove e2e4\n");
    EXPECT_EQ(searchOf(&engine, "go depth 3\n"), "bestmove e2e4\n");
    sendText(&engine, "go infinite\n");
    ASSERT_TRUE(waitForOutput(&engine, "info depth 3 ")) << engine.output;
    std::string analysed = searchOf(&engine, "stop\n");
    EXPECT_EQ(lastLine(analysed).rfind("bestmove ", 0), 0u) << analysed;
    analysed = searchOf(&engine, "setoption name UCI_AnalyseMode value true\ngo depth 3\n");
    EXPECT_EQ(analysed.rfind("info depth 2 ", 0), 0u) << analysed;
    EXPECT_NE(analysed.find("\ninfo depth 3 "), std::string::npos) << analysed;
    // (The table the analysis left may name a reply to ponder on.)
    const std::string played = searchOf(&engine, "setoption name UCI_AnalyseMode value false\ngo depth 3\n");
    EXPECT_EQ(played.rfind("bestmove e2e4", 0), 0u) << played;
    std::string searched = searchOf(&engine, "setoption name OwnBook value false\ngo depth 3\n");
    EXPECT_EQ(searched.rfind("info depth 2 ", 0), 0u) << searched;
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

TEST(UciSession, QuitDuringASearchEndsTheProgram) {
    EngineProcess engine;
    startUci(&engine);
    sendText(&engine, "position startpos moves e2e4 c7c6 a2a3\ngo infinite\n");
    ASSERT_TRUE(waitForOutput(&engine, "info depth 3 "));
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
    EXPECT_EQ(engine.output.find("bestmove"), std::string::npos);
}

}  // namespace
