// The command sequences of the common chess GUIs (gnome-chess, XBoard,
// PyChess), as their debug output shows them, sent to the real binary:
// the start-up side, castling in move lines, analysis in book positions,
// depth levels, Move Now and the thinking lines while pondering.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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
                  "\n\nforce mode on\n\n" + "\n" + "\n\nnormal mode on\n\n" + "\nmove d7d5\n\n");
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// DreamChess 0.3 at level 1 (its engine log): "sd 1" and its own "depth 1",
// which is no command, then the user's moves.  The engine's replies come
// in coordinates, which is all DreamChess reads: 1. e4 d5 2. exd5 Qxd5.
TEST(DreamChess, PlaysItsMovesInCoordinates) {
    const fs::path dir = freshDir("dreamchess_start");
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine, "", dir.string()));
    std::string reply = replyUpToMove(&engine, "xboard\nnew\nrandom\nsd 1\ndepth 1\ne2e4\n");
    EXPECT_EQ(START + reply, START + "\n\nfeature done=0\n\n" + "\n" + "\n" + "\n\ndepth set to 1\n\n" +
                                 "\n\nError (unknown command): depth\n" + "\n" + "\nmove d7d5\n\n");
    EXPECT_EQ(replyUpToMove(&engine, "e4d5\n"), "\n\nmove d8d5\n\n");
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
    {"WhiteKingSide", "w KQkq -", "e1g1", "go", "\n\nnormal mode on\n\n\nmove e1g1\n\n"},
    {"WhiteQueenSide", "w KQkq -", "e1c1", "go", "\n\nnormal mode on\n\n\nmove e1c1\n\n"},
    {"BlackKingSide", "b KQkq -", "e8g8", "go", "\n\nnormal mode on\n\n\nmove e8g8\n\n"},
    {"AutoplayBlackQueenSide", "b KQkq -", "e8c8", "auto", "\n\nautoplay mode on\n\nmove e8c8\n"},
};

// Other moves in coordinate notation too: promotions with the piece's
// letter in lower case, an en-passant capture as the pawn's move, a mate
// without a check mark.
const CastlingCase OTHER_MOVE_CASES[] = {
    {"Promotion", "8/4P3/8/8/8/8/k7/7K w - -", "e7e8q", "go", "\n\nnormal mode on\n\n\nmove e7e8q\n\n"},
    {"UnderPromotion", "8/4P3/8/8/8/8/k7/7K w - -", "e7e8n", "go", "\n\nnormal mode on\n\n\nmove e7e8n\n\n"},
    {"BlackCaptureAndPromotion", "7k/8/8/8/8/8/1p6/R6K b - -", "b2a1r", "go",
     "\n\nnormal mode on\n\n\nmove b2a1r\n\n"},
    {"EnPassant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", "go", "\n\nnormal mode on\n\n\nmove e5d6\n\n"},
    {"Mate", "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - -", "a1a8", "auto", "\n\nautoplay mode on\n\nmove a1a8\n"},
};

class Castling : public ::testing::TestWithParam<CastlingCase> {};

// gnome-chess refuses "0-0" ("Engine's move 0-0 is illegal!") and
// DreamChess reads only coordinates: the move lines write castling as the
// king's two-square move.
TEST_P(Castling, IsAnnouncedAsTheKingsMove) {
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

// The same set-up with a whole FEN in the case.
class OtherMoves : public ::testing::TestWithParam<CastlingCase> {};

TEST_P(OtherMoves, AreAnnouncedInCoordinates) {
    const CastlingCase& c = GetParam();
    const fs::path dir = freshDir(std::string("move_line_") + c.name);
    writeBook(dir / "openings.bin", bookFile(c.fen, {c.bookMove}));
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine, "", dir.string()));
    sendText(&engine, std::string("setboard ") + c.fen + "\n" + c.command + "\n");
    size_t at = waitForOutputFrom(&engine, "move ", START.size());
    ASSERT_NE(at, std::string::npos) << engine.output;
    ASSERT_NE(waitForOutputFrom(&engine, "\n", at), std::string::npos);
    collectOutput(&engine, 0.1);
    EXPECT_EQ(engine.output.substr(0, START.size() + 1 + strlen(c.reply)), START + "\n" + c.reply);
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

INSTANTIATE_TEST_SUITE_P(MoveLine, OtherMoves, ::testing::ValuesIn(OTHER_MOVE_CASES),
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
    ASSERT_TRUE(waitForOutput(&engine, "\nmove e2e4\n\n")) << engine.output;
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
    EXPECT_EQ(reply, "\n\n\nforce mode on\n\n\n\ndepth set to 1\n\n\n\nnormal mode on\n\n\nmove c8g4\n\n");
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
    static const std::regex form("( 1 +-?\\d+ +\\d+ +\\d+ \\.\\.\\.[a-h][56]\\n)+\nmove ([a-h])7\\2[56]\n\n|"
                                 "( 1 +-?\\d+ +\\d+ +\\d+ \\.\\.\\.N[a-h][1-8]\\n)+\nmove [bg]8[a-h]6\n\n");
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

// --- UCI analysis in book positions ----------------------------------------------

struct UciAnalysisCase {
    const char* name;
    const char* lines;   // up to and with the "go"
    bool searches;       // info lines until "stop"; otherwise the book's move at once
};

void PrintTo(const UciAnalysisCase& c, std::ostream* os) { *os << c.name; }

// What Scid 4.7.4 and ChessX 1.4.6 send to start their analysis of the start
// position (their engine logs).  ChessX with its Move Interval at a time
// asks for a timed move with UCI_AnalyseMode off: that is a move of a game.
const UciAnalysisCase UCI_ANALYSIS_CASES[] = {
    {"Scid", "uci\nposition startpos moves\ngo infinite\n", true},
    {"ChessX",
     "uci\nisready\nstop\nucinewgame\nisready\nsetoption name MultiPV value 1\n"
     "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n"
     "setoption name UCI_AnalyseMode value true\ngo infinite\n",
     true},
    {"ChessXMoveInterval",
     "uci\nisready\nstop\nucinewgame\nisready\nsetoption name MultiPV value 1\n"
     "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n"
     "setoption name UCI_AnalyseMode value false\ngo movetime 3000\n",
     false},
};

class UciAnalysisInBook : public ::testing::TestWithParam<UciAnalysisCase> {};

// The start position is in the book: an analysis shows lines from the first
// depth on, and "stop" answers with the best move of the lines.
TEST_P(UciAnalysisInBook, SearchesOrPlaysTheBook) {
    const UciAnalysisCase& c = GetParam();
    const fs::path dir = freshDir(std::string("uci_analysis_in_book_") + c.name);
    writeBook(dir / "openings.bin", bookFile(START_FEN, {"e2e4"}));
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine, "", dir.string()));
    sendText(&engine, c.lines);
    ASSERT_TRUE(waitForOutput(&engine, "uciok\n"));
    const size_t from = engine.output.find("uciok\n") + 6;
    if (c.searches) {
        ASSERT_NE(waitForOutputFrom(&engine, "info depth 4 ", from), std::string::npos) << engine.output.substr(from);
        EXPECT_EQ(engine.output.find("info depth 2 ", from), engine.output.find("info ", from))
            << engine.output.substr(from);
        EXPECT_EQ(engine.output.find("bestmove", from), std::string::npos) << engine.output.substr(from);
        sendText(&engine, "stop\n");
    }
    const size_t best = waitForOutputFrom(&engine, "bestmove ", from);
    ASSERT_NE(best, std::string::npos) << engine.output.substr(from);
    if (!c.searches) {
        EXPECT_EQ(engine.output.substr(best, 14), "bestmove e2e4\n") << engine.output.substr(from);
        EXPECT_EQ(engine.output.find("info ", from), std::string::npos) << engine.output.substr(from);
    }
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

INSTANTIATE_TEST_SUITE_P(Gui, UciAnalysisInBook, ::testing::ValuesIn(UCI_ANALYSIS_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// python-chess's analyse(board, Limit(depth=4), multipv=3) and then
// play(board, Limit(depth=3)), as its debug log shows them: UCI_AnalyseMode
// on for the analysis, off again for the game.  The analysis of the start
// position reports three lines at every depth; the game's move comes from
// the book.
TEST(UciAnalysis, AnalyseModeSearchesTheBookAndPlayKeepsIt) {
    const fs::path dir = freshDir("uci_analyse_mode");
    writeBook(dir / "openings.bin", bookFile(START_FEN, {"e2e4"}));
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine, "", dir.string()));
    sendText(&engine, "uci\nsetoption name Ponder value false\nsetoption name UCI_AnalyseMode value true\n"
                      "setoption name MultiPV value 3\nucinewgame\nisready\nposition startpos\ngo depth 4\n");
    ASSERT_TRUE(waitForOutput(&engine, "readyok\n"));
    const size_t from = engine.output.find("readyok\n") + 8;
    const size_t best = waitForOutputFrom(&engine, "bestmove ", from);
    ASSERT_NE(best, std::string::npos) << engine.output.substr(from);
    const std::string analysis = engine.output.substr(from, best - from);
    for (const char* line : {"info depth 4 multipv 1 ", "info depth 4 multipv 2 ", "info depth 4 multipv 3 "})
        EXPECT_NE(analysis.find(line), std::string::npos) << line << "\n" << analysis;
    EXPECT_EQ(analysis.find("info depth 5 "), std::string::npos) << analysis;
    sendText(&engine, "setoption name UCI_AnalyseMode value false\nsetoption name MultiPV value 1\n"
                      "position startpos\ngo depth 3\n");
    const size_t played = waitForOutputFrom(&engine, "bestmove ", best + 9);
    ASSERT_NE(played, std::string::npos) << engine.output.substr(best);
    const size_t lineEnd = engine.output.find('\n', best);
    EXPECT_EQ(engine.output.substr(lineEnd + 1, 13), "bestmove e2e4") << engine.output.substr(best);
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// --- Analysis that waits for its depth ------------------------------------------

// A mate in two (1. Kc7 and 2. Ra1#, or 2. Rh8# after 1. Kb6) and a single
// legal move (1. Kxg2).
const char* const MATE_IN_TWO = "k7/8/2K5/8/8/8/8/7R w - - 0 1";
const char* const SINGLE_MOVE = "7k/8/8/8/8/8/6q1/7K w - - 0 1";

// The depths of the thinking lines in text, in order.
std::vector<int> depthsOf(const std::string& text) {
    std::vector<int> out;
    for (const Thinking& t : thinkingLines(text)) out.push_back(t.depth);
    return out;
}

// python-chess's analyse(board, Limit(depth=8)) over xboard, as its debug
// log shows it: it waits for a line of depth 8, then sends ".", "exit" and
// a ping.  Found at once, the mate ends no iteration: the lines go on
// deepening, one a depth, up to the 64 plies of the search, and then the
// analysis waits.
TEST(XBoardAnalysis, GoesOnPastAMateAndASingleMoveToItsDepth) {
    for (const char* fen : {MATE_IN_TWO, SINGLE_MOVE}) {
        EngineProcess engine;
        ASSERT_TRUE(startEngine(&engine));
        sendText(&engine, std::string("xboard\nprotover 2\nrejected reuse\nrejected sigterm\naccepted memory\n"
                                      "accepted smp\nnew\nforce\nsetboard ") + fen + "\npost\nanalyze\n");
        // Generous bounds: under the sanitizers on a loaded machine the
        // start and the first eight iterations can take many seconds.
        ASSERT_TRUE(waitForOutput(&engine, "\nanalysis mode on \n\n", 60.0)) << fen;
        const size_t from = engine.output.find("\nanalysis mode on \n\n");
        ASSERT_NE(waitForOutputFrom(&engine, "\n 8 ", from, 60.0), std::string::npos) << engine.output.substr(from);
        // The last iteration's line and the report the analysis ends with:
        // both of depth 64 (the report may come a moment after the line).
        const auto ended = [from](const std::string& out) {
            const std::vector<int> depths = depthsOf(out.substr(from));
            return std::count(depths.begin(), depths.end(), 64) >= 2;
        };
        ASSERT_TRUE(waitUntil(&engine, ended, 120.0)) << engine.output.substr(from);
        sendText(&engine, "ping 1\n");
        ASSERT_NE(waitForOutputFrom(&engine, "\npong 1\n", from), std::string::npos);
        const std::vector<Thinking> lines = thinkingLines(engine.output.substr(from));
        ASSERT_FALSE(lines.empty());
        const std::vector<int> depths = depthsOf(engine.output.substr(from));
        for (int depth = 8; depth <= 64; depth++)
            EXPECT_NE(std::find(depths.begin(), depths.end(), depth), depths.end()) << fen << " depth " << depth;
        EXPECT_EQ(lines.back().depth, 64) << fen;
        const std::string first = fen == MATE_IN_TWO ? "Kc7" : "Kxg2";
        if (fen == MATE_IN_TWO) {
            EXPECT_EQ(lines.back().centipawns, 100002) << engine.output.substr(from);
        }
        ASSERT_FALSE(lines.back().moves.empty());
        EXPECT_TRUE(lines.back().moves[0] == first || lines.back().moves[0] == "Kb6") << engine.output.substr(from);
        // The analysis has ended by itself and waits: the pong is all.
        EXPECT_EQ(engine.output.substr(engine.output.size() - 8), "\npong 1\n");
        sendText(&engine, ".\nexit\nping 2\n");
        ASSERT_TRUE(waitForOutput(&engine, "\npong 2\n"));
        EXPECT_NE(engine.output.find("\n\n\nanalysis mode off \n\n\n\npong 2\n"), std::string::npos)
            << engine.output.substr(engine.output.size() - 100);
        sendText(&engine, "quit\n");
        EXPECT_EQ(finishEngine(&engine), 0);
    }
}

// UCI's "go infinite" likewise; the answer waits for "stop".  A "go depth"
// of a game still ends at the mate.
TEST(UciAnalysis, GoInfiniteGoesOnPastAMateToItsDepthAndWaits) {
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine));
    sendText(&engine, std::string("uci\nposition fen ") + MATE_IN_TWO + "\ngo infinite\n");
    ASSERT_TRUE(waitForOutput(&engine, "uciok\n"));
    const size_t from = engine.output.find("uciok\n");
    ASSERT_NE(waitForOutputFrom(&engine, "info depth 64 score mate 2 ", from), std::string::npos)
        << engine.output.substr(from);
    sendText(&engine, "isready\n");
    ASSERT_NE(waitForOutputFrom(&engine, "readyok\n", from), std::string::npos);
    EXPECT_EQ(engine.output.find("bestmove", from), std::string::npos) << engine.output.substr(from);
    for (int depth = 3; depth <= 64; depth++)
        EXPECT_NE(engine.output.find("info depth " + std::to_string(depth) + " score mate 2 ", from),
                  std::string::npos) << depth;
    sendText(&engine, "stop\n");
    ASSERT_NE(waitForOutputFrom(&engine, "bestmove ", from), std::string::npos);
    size_t game = engine.output.size();
    sendText(&engine, std::string("position fen ") + MATE_IN_TWO + "\ngo depth 20\n");
    ASSERT_NE(waitForOutputFrom(&engine, "bestmove ", game), std::string::npos);
    EXPECT_EQ(engine.output.find("info depth 5 ", game), std::string::npos) << engine.output.substr(game);
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// --- No stale thinking line in analysis ------------------------------------------

// An analysis of move 31 with Black to move, reached from a set-up of move
// 30 and three moves in force mode: its lines begin "...X 32. Y".
const char* const ANALYSIS_GAME =
    "setboard r1bq1rk1/pp4bp/2np4/2p1p1p1/P1N1P3/1P1P1NP1/1BP1QPKP/1R3R2 w - - 0 30\n"
    "force\nh2h3\nh7h6\nh3h4\n";

struct LeaveCase {
    const char* name;
    const char* command;     // what XBoard sends in analyze mode
    const char* newLines;    // a regex every later thinking variation matches
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

// Each command but "exit" starts the analysis again on a new position,
// whose lines are told apart from the old ones by the side to move (dots
// or a number first) and by their move numbers.
const LeaveCase LEAVE_CASES[] = {
    {"Move", "h6h5\n", "32\\. .*"},
    {"Undo", "undo\n", "31\\. .*"},
    {"Remove", "remove\n", "\\.\\.\\.\\S+( 31\\. .*)?"},
    {"New", "new\n", "1\\. .*"},
    {"Setboard", "setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 5\n", "5\\. .*"},
    {"Exit", "exit\n", "no line at all"},
};

// Waits (up to 20 s) for a thinking line after from whose variation
// matches form.
bool waitForThinking(EngineProcess* engine, size_t from, const std::regex& form) {
    for (int i = 0; i < 400; i++) {
        for (const Thinking& t : thinkingLines(engine->output.substr(from)))
            if (std::regex_match(t.variation, form)) return true;
        collectOutput(engine, 0.05);
    }
    return false;
}

class AnalysisLeaves : public ::testing::TestWithParam<LeaveCase> {};

// XBoard sends a move, "undo", "remove", "new", "setboard" or "exit" to an
// engine in analyze mode at once, and reads every thinking line after it
// as one of the new position ("Impossible move" otherwise, and a stale line
// in its Engine Output pane after New Game).  The analysis runs until its
// lines reach depth 5; the command then follows a ping on the same write,
// so it is read right after the pong: from there on every line is one of
// the new position, and after "exit" there is none.
TEST_P(AnalysisLeaves, PrintNoLineOfTheOldPosition) {
    const LeaveCase& c = GetParam();
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine));
    sendText(&engine, std::string("xboard\nprotover 2\nnew\npost\nhard\n") + ANALYSIS_GAME + "analyze\n");
    ASSERT_TRUE(waitForOutput(&engine, "\nanalysis mode on \n\n"));
    const size_t start = engine.output.find("\nanalysis mode on \n\n");
    ASSERT_NE(waitForOutputFrom(&engine, "\n 5 ", start), std::string::npos) << engine.output.substr(start);
    for (const Thinking& t : thinkingLines(engine.output.substr(start)))
        ASSERT_EQ(t.variation.rfind("...", 0), 0u) << t.variation;
    sendText(&engine, std::string("ping 1\n") + c.command + "ping 2\n");
    ASSERT_TRUE(waitForOutput(&engine, "\npong 2\n")) << engine.output.substr(start);
    const size_t from = engine.output.find("\npong 1\n", start) + 8;
    if (std::string(c.command) != "exit\n") {
        ASSERT_TRUE(waitForThinking(&engine, from, std::regex(c.newLines))) << engine.output.substr(from);
        sendText(&engine, "exit\n");
    }
    sendText(&engine, "ping 3\n");
    ASSERT_TRUE(waitForOutput(&engine, "\npong 3\n"));
    const size_t end = engine.output.find("\nanalysis mode off \n", from);
    ASSERT_NE(end, std::string::npos) << engine.output.substr(from);
    const std::regex fresh(c.newLines);
    for (const Thinking& t : thinkingLines(engine.output.substr(from, end - from)))
        EXPECT_TRUE(std::regex_match(t.variation, fresh)) << c.name << ": " << t.variation << "\n"
                                                          << engine.output.substr(from, end - from);
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

INSTANTIATE_TEST_SUITE_P(XBoardAnalysis, AnalysisLeaves, ::testing::ValuesIn(LEAVE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// In UCI the search stopped by "stop" keeps its last "info" before its
// "bestmove", as GUIs read the two together.
TEST(UciAnalysis, StopKeepsTheLastInfoBeforeBestmove) {
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine));
    sendText(&engine, "uci\nposition startpos moves e2e4 c7c6 a2a3\ngo infinite\n");
    ASSERT_TRUE(waitForOutput(&engine, "info depth 5 "));
    const size_t from = engine.output.size();
    sendText(&engine, "stop\n");
    const size_t best = waitForOutputFrom(&engine, "bestmove ", from);
    ASSERT_NE(best, std::string::npos);
    const size_t last = engine.output.rfind("\ninfo depth ", best);
    ASSERT_NE(last, std::string::npos);
    EXPECT_GE(last + 1, from) << engine.output.substr(from);
    EXPECT_EQ(engine.output.find('\n', last + 1) + 1, best) << engine.output.substr(last);
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// --- Move numbers from the set-up -------------------------------------------------

struct NumberCase {
    const char* name;
    const char* fen;
    const char* variation;   // a regex of every thinking line's variation
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

const char* const AFTER_NF3_NC6 = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R ";
const char* const AFTER_BB5 = "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R ";

// Scid and PyChess send "setboard" with the FEN of their own book's
// position and then "go": the variation is numbered from the FEN's full-move
// number (with Black to move, White's next move is the one after it).  A
// FEN without a number, or with one that is no move number, numbers from 1
// as before.
const NumberCase NUMBER_CASES[] = {
    {"WhiteToMove", "w KQkq - 2 3", "3\\. \\S+( \\S+( 4\\. .*)?)?"},
    {"BlackToMove", "b KQkq - 3 3", "\\.\\.\\.\\S+( 4\\. \\S+( \\S+( 5\\. .*)?)?)?"},
    {"LateInTheGame", "w KQkq - 0 140", "140\\. \\S+( \\S+( 141\\. .*)?)?"},
    {"NoNumber", "w KQkq -", "1\\. \\S+( \\S+( 2\\. .*)?)?"},
    {"NoNumberBlack", "b KQkq -", "\\.\\.\\.\\S+( 1\\. \\S+( \\S+( 2\\. .*)?)?)?"},
    {"ClockOnly", "w KQkq - 2", "1\\. .*"},
    {"ZeroIsNoNumber", "w KQkq - 0 0", "1\\. .*"},
    {"WordIsNoNumber", "w KQkq - 0 x3", "1\\. .*"},
    {"NumberWithJunk", "w KQkq - 0 3x", "1\\. .*"},
};

class SetUpNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(SetUpNumbers, NumberTheVariation) {
    const NumberCase& c = GetParam();
    const std::string board = std::string(c.fen)[0] == 'w' ? AFTER_NF3_NC6 : AFTER_BB5;
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine));
    const std::string reply =
        replyUpToMove(&engine, "xboard\nnew\nforce\nsetboard " + board + c.fen + "\nnobook\npost\nsd 4\ngo\n");
    const std::vector<Thinking> lines = thinkingLines(reply);
    ASSERT_FALSE(lines.empty()) << reply;
    for (const Thinking& t : lines) EXPECT_TRUE(std::regex_match(t.variation, std::regex(c.variation))) << t.variation;
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

INSTANTIATE_TEST_SUITE_P(Fen, SetUpNumbers, ::testing::ValuesIn(NUMBER_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The numbering goes on in the game: after the engine's third move and the
// reply its variation expects, the next search is of White's fourth move.
// Pondering is off ("easy"): a ponder search's lines, which begin with the
// reply it expects, may arrive after the move line and are not the point.
TEST(SetUpNumbers, GoOnInTheGame) {
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine));
    std::string reply = replyUpToMove(
        &engine, std::string("xboard\nnew\neasy\nforce\nsetboard ") + AFTER_NF3_NC6 + "w KQkq - 2 3\nnobook\npost\nsd 3\ngo\n");
    std::vector<Thinking> lines = thinkingLines(reply);
    ASSERT_FALSE(lines.empty()) << reply;
    ASSERT_GE(lines.back().moves.size(), 2u) << reply;
    reply = replyUpToMove(&engine, lines.back().moves[1] + "\n");
    lines = thinkingLines(reply);
    ASSERT_FALSE(lines.empty()) << reply;
    for (const Thinking& t : lines) EXPECT_EQ(t.variation.rfind("4. ", 0), 0u) << reply;
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}
