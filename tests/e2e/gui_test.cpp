// The command sequences of the common chess GUIs (gnome-chess, XBoard,
// PyChess), as their debug output shows them, sent to the real binary:
// the start-up side, castling in move lines, analysis in book positions,
// depth levels, Move Now and the thinking lines while pondering.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "book/book_file.h"
#include "position/position.h"
#include "search/newgame.h"
#include "engine_output.h"
#include "test_support.h"

namespace {

using namespace varno_test;
namespace fs = std::filesystem;

const std::string START = std::string(BANNER) + "\n";
const std::string FEATURES = varno_test::FEATURE_LIST;
const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
// Far from any book line; Black to move.
const char* const MIDDLEGAME = "r1bq1rk1/pp4bp/2np4/2p1p1p1/P1N1P3/1P1P1NP1/1BP1QPKP/1R3R2 b - -";

// An empty folder of the given name in the test's working directory.
fs::path freshDir(const std::string& name) {
    fs::path dir = fs::current_path() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A book file holding the positions that the moves (coordinate notation,
// each played from fen) lead to, in the file's order.
std::string bookFile(const char* fen, const std::vector<std::string>& moves) {
    std::vector<varno::BookEntry> entries;
    for (const std::string& text : moves) {
        setupFen(fen);
        varno::Move move;
        EXPECT_EQ(varno::textToMove(text.c_str(), &move, varno::rootMoves, varno::rootMovesEnd), 1) << text;
        const int mover = varno::position.sideToMove;
        varno::makeMove(&varno::position, move);
        entries.push_back(varno::makeBookEntry(varno::bookKey(&varno::position, mover), 0.5f));
        varno::unmakeMove(&varno::position);
    }
    std::sort(entries.begin(), entries.end(), [](const varno::BookEntry& a, const varno::BookEntry& b) {
        return varno::compareBookEntries(&a, &b) < 0;
    });
    return std::string(reinterpret_cast<const char*>(entries.data()), entries.size() * sizeof(varno::BookEntry));
}

void writeBook(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// Everything the engine prints for input, up to and with its move line
// (after the start-up text, when the input is the first).
std::string replyUpToMove(EngineProcess* engine, const std::string& input) {
    if (engine->output.empty()) waitForOutput(engine, START);
    size_t from = engine->output.size();
    sendText(engine, input);
    size_t end = from;
    if (nextEngineMove(engine, &end).empty()) return engine->output.substr(from) + "[no move]";
    return engine->output.substr(from, end - from);
}

// --- Start-up: White to move, as after "new" ----------------------------------

// gnome-chess 43 sends no "new" (and no "protover"): its Easy level, then
// each move of the user in force mode and "go".  The engine answers 1. e4
// for Black, one ply deep.
TEST(GnomeChess, PlaysBlackAfterAStartWithoutNew) {
    const fs::path dir = freshDir("gnome_chess_start");
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine, "", dir.string()));
    const std::string reply = replyUpToMove(&engine, "xboard\nrandom\neasy\nsd 1\nforce\ne2e4\ngo\n");
    EXPECT_EQ(START + reply,
              START + "\n\nfeature done=0\n\n" + "\n" + "\n\nponder off\n\n" + "\n\ndepth set to 1\n\n" +
                  "\n\nforce mode on\n\n" + "\n" + "\n\nnormal mode on\n\n" + "\nmove d7-d5\n\n");
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// Right after start-up the book is walked from White's moves: both of its
// positions are found (with Black to move first, none would be).
TEST(StartUp, MinmaxbookWalksTheBookFromWhitesMoves) {
    const fs::path dir = freshDir("start_minmaxbook");
    std::string book = bookFile(START_FEN, {"e2e4", "d2d4"});
    writeBook(dir / "openings.bin", book);
    std::string output = runEngine("minmaxbook\n", "", nullptr, dir.string(), 60);
    EXPECT_NE(output.find("previous: 2, now 2\n"), std::string::npos) << output;
}

// --- Castling in the move lines ------------------------------------------------

struct CastlingCase {
    const char* name;
    const char* fen;
    const char* bookMove;    // the book's only move, so the engine plays it
    const char* command;     // "go" or "auto"
    const char* reply;       // everything after the set-up line's reply
};

void PrintTo(const CastlingCase& c, std::ostream* os) { *os << c.name; }

const char* const CASTLING_FEN = "r3k2r/pppq1ppp/2npbn2/2b1p3/2B1P3/2NPBN2/PPPQ1PPP/R3K2R ";

const CastlingCase CASTLING_CASES[] = {
    {"WhiteKingSide", "w KQkq -", "e1g1", "go", "\n\nnormal mode on\n\n\nmove O-O\n\n"},
    {"WhiteQueenSide", "w KQkq -", "e1c1", "go", "\n\nnormal mode on\n\n\nmove O-O-O\n\n"},
    {"BlackKingSide", "b KQkq -", "e8g8", "go", "\n\nnormal mode on\n\n\nmove O-O\n\n"},
    {"AutoplayBlackQueenSide", "b KQkq -", "e8c8", "auto", "\n\nautoplay mode on\n\nmove O-O-O\n"},
};

class Castling : public ::testing::TestWithParam<CastlingCase> {};

// gnome-chess refuses "0-0" ("Engine's move 0-0 is illegal!"): the move
// lines write castling with the letter O, as SAN does.
TEST_P(Castling, IsAnnouncedWithTheLetterO) {
    const CastlingCase& c = GetParam();
    const std::string fen = std::string(CASTLING_FEN) + c.fen;
    const fs::path dir = freshDir(std::string("castling_") + c.name);
    writeBook(dir / "openings.bin", bookFile(fen.c_str(), {c.bookMove}));
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine, "", dir.string()));
    sendText(&engine, "setboard " + fen + "\n" + c.command + "\n");
    size_t at = waitForOutputFrom(&engine, "move ", START.size());
    ASSERT_NE(at, std::string::npos) << engine.output;
    const std::string expected = START + "\n" + c.reply;
    waitUntil(&engine, [&](const std::string& out) { return out.size() >= expected.size(); });
    // Nothing more comes after the reply.
    collectOutput(&engine, 0.1);
    EXPECT_EQ(engine.output, expected);
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

INSTANTIATE_TEST_SUITE_P(MoveLine, Castling, ::testing::ValuesIn(CASTLING_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Analysis in book positions ------------------------------------------------

// XBoard's analysis from the start position (its debug log: "new", "level
// 40 5 0", "post", "hard", "ping 1", "force", "analyze", then "." every few
// seconds): the start position and the one after 1. e4 are book positions,
// and the analysis shows lines for both.  The same book still answers
// "go" at once.
TEST(XBoardAnalysis, ShowsLinesInBookPositions) {
    const fs::path dir = freshDir("analysis_in_book");
    writeBook(dir / "openings.bin", bookFile(START_FEN, {"e2e4"}) +
                                        bookFile("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -", {"e7e5"}));
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine, "", dir.string()));
    sendText(&engine, "xboard\nprotover 2\nnew\nlevel 40 5 0\npost\nhard\nping 1\nforce\nanalyze\n");
    ASSERT_TRUE(waitForOutput(&engine, "\nanalysis mode on \n\n")) << engine.output;
    size_t from = engine.output.find("\nanalysis mode on \n\n");
    ASSERT_NE(waitForOutputFrom(&engine, " 1. ", from), std::string::npos) << engine.output.substr(from);
    from = engine.output.size();
    sendText(&engine, ".\ne2e4\n");
    ASSERT_NE(waitForOutputFrom(&engine, " ...", from), std::string::npos) << engine.output.substr(from);
    sendText(&engine, "exit\nforce\nnew\ngo\n");
    from = engine.output.find("\nanalysis mode off \n\n");
    ASSERT_TRUE(waitForOutput(&engine, "\nmove e2-e4\n\n")) << engine.output;
    from = engine.output.find("\nanalysis mode off \n\n");
    ASSERT_NE(from, std::string::npos);
    // After the analysis has stopped: no thinking line before the book move.
    size_t stopped = engine.output.find("\nforce mode on\n", from);
    ASSERT_NE(stopped, std::string::npos);
    EXPECT_TRUE(thinkingLines(engine.output.substr(stopped)).empty()) << engine.output.substr(stopped);
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// --- Depth levels: "sd N" in plies ---------------------------------------------

struct DepthCase {
    const char* name;
    const char* commands;
    int limit;            // the depth of the last iteration; 0 for none
};

void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.name; }

const DepthCase DEPTH_CASES[] = {
    {"OnePlyIsOneIteration", "sd 1\n", 1},
    {"TwoPlies", "sd 2\n", 2},
    {"ThreePlies", "sd 3\n", 3},
    {"ZeroLiftsTheLimit", "sd 3\nsd 0\n", 0},
    {"ABenchDepthLiftsTheLimit", "sd 3\nsd 512\n", 0},
    {"AnalyzeLeavesTheLimit", "sd 2\nanalyze\nexit\nforce\n", 2},
};

class DepthLevels : public ::testing::TestWithParam<DepthCase> {};

// Every thinking line stays within the limit and the search ends with the
// iteration of the limit; without one it goes deeper.  A clock of a
// second for 40 moves with 30 seconds on the GUI's clock keeps the
// unlimited searches short.
TEST_P(DepthLevels, EndTheGamesSearchesAtTheirDepth) {
    const DepthCase& c = GetParam();
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine));
    sendText(&engine, std::string(c.commands) + "setboard " + MIDDLEGAME + "\nnobook\npost\nlevel 40 1 0\n");
    std::string move = replyUpToMove(&engine, "time 3000\notim 3000\ngo\n");
    ASSERT_EQ(move.find("[no move]"), std::string::npos) << move;
    std::vector<Thinking> lines = thinkingLines(move);
    ASSERT_FALSE(lines.empty()) << move;
    int deepest = 0;
    for (const Thinking& t : lines) deepest = std::max(deepest, t.depth);
    if (c.limit == 0) {
        EXPECT_GT(deepest, 3) << move;
    } else {
        EXPECT_EQ(deepest, c.limit) << move;
        EXPECT_EQ(lines.back().depth, c.limit) << move;
    }
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

INSTANTIATE_TEST_SUITE_P(Sd, DepthLevels, ::testing::ValuesIn(DEPTH_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Move Now ------------------------------------------------------------------

// The destination square of a move text, long algebraic or SAN ("Nc6-d4",
// "Nd4+", "exd5", "e8Q"): its last file letter and rank digit.
std::string destination(const std::string& text) {
    std::string out;
    for (size_t i = 0; i + 1 < text.size(); i++)
        if (text[i] >= 'a' && text[i] <= 'h' && text[i + 1] >= '1' && text[i + 1] <= '8')
            out = text.substr(i, 2);
    return out;
}

// XBoard's Move Now button sends "?" while the engine thinks on its own
// move: with 100 minutes for one move the search would go on for an hour;
// it stops and plays the move of its last thinking line.
TEST(MoveNow, PlaysTheBestMoveSoFar) {
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine));
    sendText(&engine, std::string("setboard ") + MIDDLEGAME + "\nnobook\npost\nlevel 1 100 0\ngo\n");
    ASSERT_TRUE(waitForOutput(&engine, "\nnormal mode on\n\n"));
    size_t from = engine.output.size();
    // Two thinking lines: the first iteration has a best move.
    for (size_t seen = 0; seen < 2;) {
        ASSERT_TRUE(waitForOutput(&engine, "\n", 10)) << engine.output.substr(from);
        seen = thinkingLines(engine.output.substr(from)).size();
        if (seen < 2) collectOutput(&engine, 0.02);
    }
    sendText(&engine, "?\n");
    size_t end = from;
    const std::string move = nextEngineMove(&engine, &end, 10);
    ASSERT_FALSE(move.empty()) << engine.output.substr(from);
    const std::vector<Thinking> lines = thinkingLines(engine.output.substr(from, end - from));
    ASSERT_FALSE(lines.empty());
    ASSERT_FALSE(lines.back().moves.empty());
    EXPECT_EQ(destination(move), destination(lines.back().moves[0])) << engine.output.substr(from);
    EXPECT_EQ(engine.output.find("normal mode on", from), std::string::npos);
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// Elsewhere "?" is "go": the engine takes the side to move and plays.
TEST(MoveNow, WhenNotThinkingIsGo) {
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine));
    std::string reply = replyUpToMove(&engine, std::string("setboard ") + MIDDLEGAME + "\nforce\nsd 1\n?\n");
    EXPECT_EQ(reply, "\n\n\nforce mode on\n\n\n\ndepth set to 1\n\n\n\nnormal mode on\n\n\nmove Bc8-g4\n\n");
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// --- Thinking lines while pondering ---------------------------------------------

// XBoard's ponder sequence: "hard", and after the engine's move the GUI's
// "time", "otim" and the opponent's move.  XBoard reads a pondering
// engine's variation from the game position, where the opponent is to
// move: the lines begin with the expected reply, numbered as from there.
// After the reply is played the search goes on; its lines read from the
// new game position again and count their time from the start of the
// ponder search, as their nodes do.
TEST(XBoardPonder, LinesReadFromTheGamePositionAndCountFromThePonderStart) {
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine));
    sendText(&engine, std::string("new\nhard\npost\nnobook\nsetboard ") + MIDDLEGAME + "\ntime 2000\notim 2000\ngo\n");
    size_t from = 0;
    const std::string first = nextEngineMove(&engine, &from);
    ASSERT_FALSE(first.empty()) << engine.output;
    const std::vector<Thinking> before = thinkingLines(engine.output.substr(0, from));
    ASSERT_FALSE(before.empty());
    ASSERT_GE(before.back().moves.size(), 2u) << engine.output;
    const std::string reply = before.back().moves[1];

    // Ponder lines: White's reply first, as move 1 of the game (the set-up
    // counts from 1).
    std::vector<Thinking> pondered;
    for (double waited = 0; waited < 10 && (pondered.empty() || pondered.back().centiseconds < 30);
         waited += 0.05) {
        collectOutput(&engine, 0.05);
        pondered = thinkingLines(engine.output.substr(from));
    }
    ASSERT_FALSE(pondered.empty()) << engine.output.substr(from);
    for (const Thinking& t : pondered) {
        EXPECT_EQ(t.variation.rfind("1. " + reply + " ", 0), 0u) << t.variation;
        ASSERT_GE(t.moves.size(), 2u) << t.variation;
    }

    // The hit: lines from Black's position after the reply, times counted on.
    const size_t hit = engine.output.size();
    const int pondering = pondered.back().centiseconds;
    sendText(&engine, "time 2000\notim 2000\n" + reply + "\n");
    size_t after = hit;
    const std::string second = nextEngineMove(&engine, &after);
    ASSERT_FALSE(second.empty()) << engine.output.substr(hit);
    const std::vector<Thinking> searched = thinkingLines(engine.output.substr(hit, after - hit));
    ASSERT_FALSE(searched.empty()) << engine.output.substr(hit);
    for (const Thinking& t : searched) {
        EXPECT_EQ(t.variation.rfind("...", 0), 0u) << t.variation;
        EXPECT_GE(t.centiseconds, pondering) << engine.output.substr(hit);
        EXPECT_GE(t.nodes, pondered.back().nodes) << engine.output.substr(hit);
    }
    EXPECT_EQ(engine.output.find("illegal move", hit), std::string::npos);
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// A miss: the stopped ponder search says nothing more (its line would
// read from the reply taken back); the lines that follow are the engine's
// own search, from Black's position.
TEST(XBoardPonder, AMissLeavesNoLineOfThePonderSearch) {
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine));
    sendText(&engine, std::string("new\nhard\npost\nnobook\nsetboard ") + MIDDLEGAME + "\ntime 2000\notim 2000\ngo\n");
    size_t from = 0;
    ASSERT_FALSE(nextEngineMove(&engine, &from).empty()) << engine.output;
    const std::vector<Thinking> before = thinkingLines(engine.output.substr(0, from));
    ASSERT_FALSE(before.empty());
    ASSERT_GE(before.back().moves.size(), 2u) << engine.output;
    const std::string miss = before.back().moves[1] == "h3" ? "a5" : "h3";
    for (double waited = 0; waited < 10 && thinkingLines(engine.output.substr(from)).empty(); waited += 0.05)
        collectOutput(&engine, 0.05);
    const size_t sent = engine.output.size();
    sendText(&engine, "time 2000\notim 2000\n" + miss + "\n");
    size_t after = sent;
    ASSERT_FALSE(nextEngineMove(&engine, &after).empty()) << engine.output.substr(sent);
    const std::vector<Thinking> lines = thinkingLines(engine.output.substr(sent, after - sent));
    ASSERT_FALSE(lines.empty()) << engine.output.substr(sent);
    for (const Thinking& t : lines) EXPECT_EQ(t.variation.rfind("...", 0), 0u) << engine.output.substr(sent);
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// A hit on a ponder search that has ended (here at the mate): the move
// comes at once, after the search's last line once more, now read from the
// game position, so that XBoard has a score and depth for the move.
TEST(XBoardPonder, AHitOnAnEndedSearchRepeatsItsLastLine) {
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine));
    // White mates in two whatever Black does.
    sendText(&engine, "new\nhard\npost\nnobook\nsetboard k7/7p/2K5/8/8/8/8/1R6 w - -\ntime 2000\notim 2000\ngo\n");
    size_t from = 0;
    ASSERT_FALSE(nextEngineMove(&engine, &from).empty()) << engine.output;
    const std::vector<Thinking> before = thinkingLines(engine.output.substr(0, from));
    ASSERT_FALSE(before.empty());
    ASSERT_GE(before.back().moves.size(), 2u) << engine.output;
    const std::string reply = before.back().moves[1];
    // The ponder search ends at the mate in one it finds in its first
    // iteration: the line of the new best move, then its last line.
    std::vector<Thinking> pondered;
    for (double waited = 0; waited < 10; waited += 0.05) {
        collectOutput(&engine, 0.05);
        pondered = thinkingLines(engine.output.substr(from));
        if (std::count_if(pondered.begin(), pondered.end(), [](const Thinking& t) { return t.centipawns == 100001; }) >= 2)
            break;
    }
    ASSERT_FALSE(pondered.empty()) << engine.output.substr(from);
    ASSERT_EQ(pondered.back().centipawns, 100001) << engine.output.substr(from);
    const size_t hit = engine.output.size();
    sendText(&engine, "time 2000\notim 2000\n" + reply + "\n");
    size_t after = hit;
    ASSERT_FALSE(nextEngineMove(&engine, &after).empty()) << engine.output.substr(hit);
    const std::vector<Thinking> lines = thinkingLines(engine.output.substr(hit, after - hit));
    ASSERT_EQ(lines.size(), 1u) << engine.output.substr(hit);
    EXPECT_EQ(lines[0].depth, pondered.back().depth);
    EXPECT_EQ(lines[0].nodes, pondered.back().nodes);
    EXPECT_EQ(lines[0].variation.rfind("2. ", 0), 0u) << lines[0].variation;
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// --- PyChess ------------------------------------------------------------------

// PyChess 1.0.3 at strength 1 with the engine as Black (its debug log): the
// feature answers, "sd 1", "easy" after "hard", "level 0 5 0", then the
// user's move after the clocks.  Its own book is off, so the engine plays
// its first move itself; the folder holds no book, so it searches one ply.
TEST(PyChess, AnswersTheFirstMoveOfAGame) {
    const fs::path dir = freshDir("pychess_game");
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine, "", dir.string()));
    const std::string reply = replyUpToMove(
        &engine,
        "xboard\nprotover 2\naccepted done\naccepted ping\naccepted setboard\nrejected playother\n"
        "accepted time\naccepted draw\naccepted sigint\nrejected sigterm\nrejected reuse\n"
        "accepted analyze\naccepted colors\nrejected ics\naccepted myname\naccepted variants\n"
        "rejected name\naccepted done\nnew\npost\nsd 1\nhard\neasy\nrandom\nlevel 0 5 0\n"
        "time 377\notim 30000\ne2e4\n");
    // Every reply up to the search, exactly.
    const std::string replies = "\n\nfeature done=0\n\n" + ("\n" + FEATURES) + std::string(16, '\n') + "\n" +
                                "\n\npost on\n\n" + "\n\ndepth set to 1\n\n" + "\n\nponder on\n\n" +
                                "\n\nponder off\n\n" + "\n\n\n\n\n";
    ASSERT_EQ(reply.substr(0, replies.size()), replies);
    // The search: one-ply lines, then a reply to 1. e4.  The strength-1 clock
    // (3.77 s for the game) gives a move only a few milliseconds, so a slow
    // (sanitizer) build may be stopped before its first root move and play
    // the first legal move instead: the lines' figures vary, their form not.
    const std::string search = reply.substr(replies.size());
    static const std::regex form("( 1 +-?\\d+ +\\d+ +\\d+ \\.\\.\\.[a-h][56]\\n)+\nmove ([a-h])7-\\2[56]\n\n|"
                                 "( 1 +-?\\d+ +\\d+ +\\d+ \\.\\.\\.N[a-h][1-8]\\n)+\nmove N[bg]8-[a-h]6\n\n");
    EXPECT_TRUE(std::regex_match(search, form)) << search;
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// --- Two engines in one folder -------------------------------------------------

// PyChess runs its player and its analyser in one folder, and both rewrite
// eval.csv at every refresh: whenever it is read, it is one engine's whole
// file (96 lines of eight numbers), and no temporary file stays behind.
TEST(TwoEngines, EvalCsvIsNeverAMix) {
    const fs::path dir = freshDir("two_engines_eval");
    std::string input;
    for (int i = 0; i < 500; i++)
        input += std::string("setboard ") + (i % 2 ? MIDDLEGAME : START_FEN) + "\n";
    EngineProcess first, second;
    ASSERT_TRUE(startEngine(&first, "", dir.string()));
    ASSERT_TRUE(startEngine(&second, "", dir.string()));
    sendText(&first, input + "ping 1\n");
    sendText(&second, input + "ping 1\n");
    int reads = 0, broken = 0;
    std::string example;
    while (first.output.find("pong 1") == std::string::npos || second.output.find("pong 1") == std::string::npos) {
        collectOutput(&first, 0.001);
        collectOutput(&second, 0.001);
        std::ifstream file(dir / "eval.csv");
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (text.empty() && !file) continue;
        reads++;
        // Eight numbers a line ("%f", one blank between), 96 lines.
        size_t lines = 0, good = 0;
        for (size_t from = 0, at; (at = text.find('\n', from)) != std::string::npos; from = at + 1, lines++) {
            const std::string line = text.substr(from, at - from);
            good += std::count(line.begin(), line.end(), ' ') == 7 && std::count(line.begin(), line.end(), '.') == 8;
        }
        if (lines != 96 || good != 96 || text.back() != '\n') {
            broken++;
            if (example.empty()) example = text;
        }
        if (reads > 20000) break;
    }
    EXPECT_GT(reads, 0);
    EXPECT_EQ(broken, 0) << reads << " reads, e.g.:\n" << example.substr(0, 300);
    sendText(&first, "quit\n");
    sendText(&second, "quit\n");
    EXPECT_EQ(finishEngine(&first), 0);
    EXPECT_EQ(finishEngine(&second), 0);
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename(), "eval.csv");
}

// A log is only created where nothing of its name exists: a link in the way
// (to a file that does not exist yet) is a name taken, not a way to write
// elsewhere.  Two engines logging in one folder get a file each.
TEST(TwoEngines, EachGameLogIsANewFile) {
    const fs::path dir = freshDir("two_engines_log");
    fs::create_symlink("elsewhere.txt", dir / "varno0000.log");
    EngineProcess first, second;
    ASSERT_TRUE(startEngine(&first, "", dir.string()));
    ASSERT_TRUE(startEngine(&second, "", dir.string()));
    const std::string game = std::string("log\neasy\nsetboard ") + MIDDLEGAME + "\nsd 2\ngo\n";
    sendText(&first, game);
    sendText(&second, game);
    size_t from = 0;
    EXPECT_FALSE(nextEngineMove(&first, &from).empty()) << first.output;
    from = 0;
    EXPECT_FALSE(nextEngineMove(&second, &from).empty()) << second.output;
    sendText(&first, "quit\n");
    sendText(&second, "quit\n");
    EXPECT_EQ(finishEngine(&first), 0);
    EXPECT_EQ(finishEngine(&second), 0);

    EXPECT_FALSE(fs::exists(dir / "elsewhere.txt"));
    for (const char* name : {"varno0001.log", "varno0002.log"}) {
        std::ifstream file(dir / name);
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        size_t diagrams = 0;
        for (size_t at = text.find("a   b   c"); at != std::string::npos; at = text.find("a   b   c", at + 1)) diagrams++;
        EXPECT_EQ(diagrams, 1u) << name << ":\n" << text;
    }
}

}  // namespace
