// Game log: position line, board diagram and the numbering of log files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>
#include <sstream>
#include <string>

#include "movegen/movegen.h"
#include "position/position.h"
#include "search/gamelog.h"
#include "test_support.h"

using namespace varno;

namespace {

// Tests the game log at three levels: the text functions called directly, openGameLog writing
// numbered files in the working directory, and a real engine process driven by commands.
// BoardDiagram pins the diagram's exact text; the file tests then take whatever diagramOf captures
// as the expected start of a log. The direct tests work on the global position, so each sets it up
// before use. The numbering test also replaces the global gameLogFile and puts it back at the end.
constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

std::string lineOf(const char* fen) {
    varno_test::setupFen(fen);
    char out[128];
    char* end = positionLine(&position, out);
    // The returned pointer must stand on the terminating zero, and strlen below rules out an
    // earlier zero inside the line.
    EXPECT_EQ(*end, '\0');
    EXPECT_EQ(static_cast<size_t>(end - out), strlen(out));
    return out;
}

std::string diagramOf(const Position* pos) {
    FILE* file = tmpfile();
    writeBoardDiagram(pos, file);
    // Reading must start at the beginning, and C requires a repositioning between writing and
    // reading the same stream.
    rewind(file);
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, file)) > 0) out.append(buf, n);
    fclose(file);
    return out;
}

// A file that cannot be opened gives an empty string, so a missing log shows up as a failed
// comparison.
std::string fileText(const char* name) {
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool exists(const char* name) {
    FILE* f = fopen(name, "r");
    if (f) fclose(f);
    return f != nullptr;
}

// Reads until the output holds needle count times or the timeout passes.
bool waitForCount(varno_test::EngineProcess* engine, const std::string& needle, int count,
                  double timeoutSeconds) {
    // waited adds up the nominal length of the rounds, not measured time: a limit of 30 gives
    // about 600 rounds.
    for (double waited = 0; waited < timeoutSeconds; waited += 0.05) {
        // The whole output is counted afresh each round, so a needle split between two reads is
        // still found.
        int found = 0;
        for (size_t at = engine->output.find(needle); at != std::string::npos;
             at = engine->output.find(needle, at + 1))
            found++;
        if (found >= count) return true;
        varno_test::waitForOutput(engine, std::string(1, '\1'), 0.05);   // read for a while
    }
    return false;
}

}  // namespace

TEST(PositionLine, FenFieldsWithoutCounters) {
    struct Case { const char* fen; const char* line; };
    // Counters are dropped when given and not needed when absent. Castling letters come out with
    // White's first, so qK becomes Kq. The en passant square is kept even where no pawn can
    // capture, as in the d3 case.
    const Case cases[] = {
        {START, START},
        {"7k/8/8/8/8/8/8/4K3 w - -", "7k/8/8/8/8/8/8/4K3 w - -"},
        {"4k3/8/8/8/3P4/8/8/4K3 b - d3 0 1", "4k3/8/8/8/3P4/8/8/4K3 b - d3"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "4k3/8/8/3pP3/8/8/8/4K3 w - d6"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w qK -", "r3k2r/8/8/8/8/8/8/R3K2R w Kq -"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b kQ -", "r3k2r/8/8/8/8/8/8/R3K2R b Qk -"},
        {"1n1k2n1/p6p/8/2B1b3/8/8/P6P/1N1K2N1 w - -", "1n1k2n1/p6p/8/2B1b3/8/8/P6P/1N1K2N1 w - -"},
    };
    for (const Case& c : cases) EXPECT_EQ(lineOf(c.fen), c.line) << c.fen;
}

TEST(PositionLine, EnPassantSquareAfterADoubleStep) {
    varno_test::setupFen(START);
    Move list[MAX_MOVES];
    Move* end = generateMoves(&position, list);
    // Files and ranks count from zero: (4, 1) is e2 and (4, 3) is e4.
    Move* e4 = list;
    while (e4 < end && !(e4->from == squareCode(4, 1) && e4->to == squareCode(4, 3))) e4++;
    ASSERT_NE(e4, end);
    makeMove(&position, *e4);
    // makeMove leaves the side to move alone, so it is flipped by hand to get the b in the line,
    // and flipped back before unmakeMove.
    position.sideToMove = -position.sideToMove;
    char out[128];
    positionLine(&position, out);
    EXPECT_STREQ(out, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
    position.sideToMove = -position.sideToMove;
    unmakeMove(&position);
}

TEST(BoardDiagram, StartPosition) {
    varno_test::setupFen(START);
    const std::string frame = "       +---+---+---+---+---+---+---+---+\n";
    // One frame line on top and one after each of the eight rows make nine.
    std::string expected = "\n" + frame;
    const char* rows[8] = {
        "    8  | r | n | b | q | k | b | n | r |\n", "    7  | p | p | p | p | p | p | p | p |\n",
        "    6  |   |   |   |   |   |   |   |   |\n", "    5  |   |   |   |   |   |   |   |   |\n",
        "    4  |   |   |   |   |   |   |   |   |\n", "    3  |   |   |   |   |   |   |   |   |\n",
        "    2  | P | P | P | P | P | P | P | P |\n", "    1  | R | N | B | Q | K | B | N | R |\n",
    };
    for (const char* row : rows) expected += row + frame;
    expected += "         a   b   c   d   e   f   g   h\n\n";
    expected += std::string(START) + "\n\n";
    EXPECT_EQ(diagramOf(&position), expected);
}

// Runs in the test's own working directory, which holds nothing else of
// this name pattern.
TEST(GameLog, OpensTheFirstFreeNumberAndNeverOverwrites) {
    // Files left by an interrupted run would shift the numbers expected below.
    for (int n = 0; n < 8; n++) {
        char name[32];
        snprintf(name, sizeof name, "varno%04d.log", n);
        remove(name);
    }
    { std::ofstream("varno0000.log") << "game 0\n"; }
    { std::ofstream("varno0001.log") << "game 1\n"; }
    varno_test::setupFen(START);
    FILE* saved = gameLogFile;
    gameLogFile = nullptr;

    // Numbers 0 and 1 are taken, so this creates varno0002.log.
    openGameLog();
    ASSERT_NE(gameLogFile, nullptr);
    openGameLog();                       // open file: only another diagram
    // Closing also flushes the buffered text, which fileText reads below.
    fclose(gameLogFile);
    gameLogFile = nullptr;               // what "nolog" does
    std::string diagram = diagramOf(&position);
    EXPECT_EQ(fileText("varno0002.log"), diagram + diagram);

    // With no file open and number 2 now taken, a new log gets number 3.
    openGameLog();
    ASSERT_NE(gameLogFile, nullptr);
    fclose(gameLogFile);
    EXPECT_TRUE(exists("varno0003.log"));
    EXPECT_FALSE(exists("varno0004.log"));
    EXPECT_EQ(fileText("varno0000.log"), "game 0\n");
    EXPECT_EQ(fileText("varno0001.log"), "game 1\n");
    EXPECT_EQ(fileText("varno0003.log"), diagram);

    gameLogFile = saved;
    for (int n = 0; n < 4; n++) {
        char name[32];
        snprintf(name, sizeof name, "varno%04d.log", n);
        remove(name);
    }
}

// The real engine, logging two searches of a position with one legal move:
// each search goes to a file of its own, which starts with the diagram and
// holds one line per thinking report; the same reports go to standard output
// in the xboard format.
TEST(GameLog, EngineLogsEachGameInItsOwnFile) {
    const std::string dir = "logrun";
    mkdir(dir.c_str(), 0755);
    // mkdir fails harmlessly when the directory is left from an earlier run, so its old logs are
    // removed here.
    for (const char* name : {"logrun/varno0000.log", "logrun/varno0001.log", "logrun/varno0002.log"})
        remove(name);
    // The rook covers a2 and b1 and stands unprotected, so Kxb2 is the only legal move, whatever
    // the search finds.
    const char* fen = "k7/8/8/8/8/8/1r6/K7 w - -";
    varno_test::EngineProcess engine;
    ASSERT_TRUE(varno_test::startEngine(&engine, "", dir));
    varno_test::sendText(&engine, std::string("xboard\nsetboard ") + fen + "\nlog\npost\ngo\n");
    ASSERT_TRUE(varno_test::waitForOutput(&engine, "move a1b2", 30));
    // Neither log nor post is sent again: both must outlast setboard.
    varno_test::sendText(&engine, std::string("setboard ") + fen + "\ngo\n");
    // The first answer is still in the output, so a plain wait for the text would succeed at once.
    ASSERT_TRUE(waitForCount(&engine, "move a1b2", 2, 30));
    varno_test::sendText(&engine, "quit\n");
    EXPECT_EQ(varno_test::finishEngine(&engine), 0);

    varno_test::setupFen(fen);
    const std::string diagram = diagramOf(&position);
    // Matches for instance " 1.0 +0.00   0.1 1. Kxb2"; regex_match demands the whole line.
    const std::regex logLine(R"( [12]\.0 [+-]\d+\.\d\d +\d+\.\d 1\. Kxb2)");
    for (const char* name : {"logrun/varno0000.log", "logrun/varno0001.log"}) {
        std::string log = fileText(name);
        // Stopping here on a mismatch also guarantees that the log is at least as long as the
        // diagram; otherwise the substr below could throw.
        ASSERT_EQ(log.substr(0, diagram.size()), diagram) << name;
        std::istringstream lines(log.substr(diagram.size()));
        int count = 0;
        for (std::string line; std::getline(lines, line); count++)
            EXPECT_TRUE(std::regex_match(line, logLine)) << name << ": " << line;
        EXPECT_GE(count, 1) << name;
    }
    EXPECT_FALSE(exists("logrun/varno0002.log"));

    const std::regex postLine(R"( [12] +-?\d+ +\d+ +\d+ 1\. Kxb2)");
    std::istringstream out(engine.output);
    int thinking = 0;
    for (std::string line; std::getline(out, line);)
        if (line.find("Kxb2") != std::string::npos) {
            EXPECT_TRUE(std::regex_match(line, postLine)) << line;
            thinking++;
        }
    EXPECT_GE(thinking, 2);
}

// A log that cannot be created (the engine's working directory has been
// removed under it, which stops even root) is said once on standard output,
// not at every search; the searches run as usual.
TEST(GameLog, AnUncreatableLogIsSaidOnce) {
    const std::string dir = "lognowhere";
    mkdir(dir.c_str(), 0755);
    const char* fen = "k7/8/8/8/8/8/1r6/K7 w - -";
    varno_test::EngineProcess engine;
    ASSERT_TRUE(varno_test::startEngine(&engine, "", dir));
    // The pong shows that the engine is up and running before its directory is removed.
    varno_test::sendText(&engine, "ping 1\n");
    ASSERT_TRUE(varno_test::waitForOutput(&engine, "pong 1", 30));
    // On POSIX systems a process keeps a removed working directory, but can create no file in it.
    std::filesystem::remove_all(dir);
    varno_test::sendText(&engine, std::string("setboard ") + fen + "\nlog\ngo\n");
    ASSERT_TRUE(varno_test::waitForOutput(&engine, "move a1b2", 30));
    varno_test::sendText(&engine, std::string("setboard ") + fen + "\ngo\n");
    ASSERT_TRUE(waitForCount(&engine, "move a1b2", 2, 30));
    varno_test::sendText(&engine, "quit\n");
    EXPECT_EQ(varno_test::finishEngine(&engine), 0);
    // The leading newline requires the message to start a line of its own.
    const std::string said = "\ncannot create the game log varno0000.log\n";
    const size_t first = engine.output.find(said);
    EXPECT_NE(first, std::string::npos) << engine.output;
    // Searching on from first + 1 finds any repetition, which the second go would cause if the
    // failure were not remembered.
    EXPECT_EQ(engine.output.find(said, first + 1), std::string::npos) << engine.output;
}
