// Polyglot books end to end: the real binary given the book that Debian's
// polyglot made from tests/book/data/polyglot_lines.pgn, through the UCI
// option "BookFile", the xboard command "polybook" and the xboard engine
// option, with its replies compared as exact texts and its moves checked
// against the book's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "book/book_probe.h"


#include "test_support.h"

namespace {

using namespace varno_test;
namespace fs = std::filesystem;

const std::string LINES_BOOK = std::string(VARNO_SOURCE_DIR) + "/tests/book/data/polyglot_lines.bin";
const std::string USING_LINES_BOOK = "using Polyglot book " + LINES_BOOK + ", 71 entries";
const char* const NOT_IN_USE = "not using a Polyglot book";

// A directory of the test's own, holding a copy of the book under a name
// with a blank in it.
fs::path testDirectory(const std::string& name) {
    const fs::path dir = fs::current_path() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(LINES_BOOK, dir / "lines book.bin");
    return dir;
}

// --- UCI ---------------------------------------------------------------------------

void startUci(EngineProcess* engine, const fs::path& dir) {
    ASSERT_TRUE(startEngine(engine, "", dir.string()));
    sendText(engine, "uci\n");
    ASSERT_TRUE(waitForOutput(engine, "uciok\n"));
    ASSERT_NE(engine->output.find("option name BookFile type string default <empty>\n"), std::string::npos);
    engine->output.clear();
}

// Everything the text prints up to the "readyok" of an "isready" sent after it.
std::string exchange(EngineProcess* engine, const std::string& text) {
    const size_t from = engine->output.size();
    sendText(engine, text + "isready\n");
    const size_t at = waitForOutputFrom(engine, "readyok\n", from, 20);
    EXPECT_NE(at, std::string::npos) << engine->output;
    return engine->output.substr(from, at == std::string::npos ? std::string::npos : at - from);
}

// The output of a "go" up to and including its "bestmove" line.
std::string searchOf(EngineProcess* engine, const std::string& text) {
    const size_t from = engine->output.size();
    sendText(engine, text);
    const size_t at = waitForOutputFrom(engine, "bestmove ", from, 30);
    EXPECT_NE(at, std::string::npos) << engine->output;
    if (at == std::string::npos) return engine->output.substr(from);
    const size_t end = waitForOutputFrom(engine, "\n", at, 30);
    return engine->output.substr(from, end + 1 - from);
}

struct BookPosition {
    const char* name;
    const char* moves;                  // from the start position
    std::set<std::string> bookMoves;    // what the book plays there
};

// Positions of the test games and the moves the book has for them:
// castling (written e1h1, e1a1, e8h8, e8a8 in the book), en passant and
// promotions.
const BookPosition BOOK_POSITIONS[] = {
    {"start", "", {"e2e4", "d2d4"}},
    {"white_short", "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6", {"e1g1"}},
    {"black_short", "d2d4 g8f6 c2c4 g7g6 b1c3 f8g7 e2e4 d7d6 f1e2", {"e8g8"}},
    {"white_long",
     "e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6 c1e3 e7e5 d4b3 c8e6 f2f3 f8e7 d1d2 e8g8",
     {"e1c1"}},
    {"black_long", "d2d4 d7d5 b1c3 b8c6 c1f4 c8f5 d1d2 d8d7 e1c1", {"e8c8"}},
    {"en_passant", "e2e4 g8f6 e4e5 d7d5", {"e5d6"}},
    {"black_en_passant", "g1f3 d7d5 g2g3 d5d4 e2e4", {"d4e3"}},
    {"promotion", "e2e4 d7d5 e4d5 c7c6 d5c6 g8f6 c6b7 e7e6", {"b7a8q", "b7c8n"}},
};

TEST(UciBookFile, PlaysTheBooksMovesCastlingEnPassantAndPromotions) {
    const fs::path dir = testDirectory("uci_polyglot");
    EngineProcess engine;
    startUci(&engine, dir);
    EXPECT_EQ(exchange(&engine, "setoption name BookFile value " + LINES_BOOK + "\n"),
              "info string " + USING_LINES_BOOK + "\n");
    for (const BookPosition& p : BOOK_POSITIONS) {
        const std::string position = std::string("position startpos") + (*p.moves ? " moves " : "") + p.moves;
        // A book move comes at once, without thinking lines.
        const std::string reply = searchOf(&engine, position + "\ngo wtime 60000 btime 60000\n");
        ASSERT_EQ(reply.rfind("bestmove ", 0), 0u) << p.name << ": " << reply;
        const std::string move = reply.substr(9, reply.size() - 10);
        EXPECT_EQ(p.bookMoves.count(move), 1u) << p.name << ": " << reply;
    }
    // Both moves of the start position come up (10:1: d2d4 about every
    // eleventh game; missing it in 300 games has odds below 1e-12).
    std::set<std::string> played;
    for (int game = 0; game < 300 && played.size() < 2; ++game)
        played.insert(searchOf(&engine, "ucinewgame\nposition startpos\ngo wtime 60000 btime 60000\n"));
    EXPECT_EQ(played, (std::set<std::string>{"bestmove e2e4\n", "bestmove d2d4\n"}));

    // Without the book the position is searched.
    EXPECT_EQ(exchange(&engine, "setoption name BookFile value <empty>\n"),
              std::string("info string ") + NOT_IN_USE + "\n");
    const std::string searched =
        searchOf(&engine, std::string("position startpos moves ") + BOOK_POSITIONS[1].moves + "\ngo depth 2\n");
    EXPECT_EQ(searched.rfind("info depth 2 ", 0), 0u) << searched;
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

TEST(UciBookFile, RefusedFilesLeaveNoBookAndTheEngineSearches) {
    const fs::path dir = testDirectory("uci_polyglot_refused");
    fs::create_directory(dir / "folder.bin");
    std::ofstream(dir / "empty.bin").close();
    EngineProcess engine;
    startUci(&engine, dir);
    EXPECT_EQ(exchange(&engine,
                       "setoption name BookFile value lines book.bin\n"
                       "setoption name BookFile value missing.bin\n"
                       "setoption name BookFile value folder.bin\n"
                       "setoption name BookFile value empty.bin\n"
                       "setoption name BookFile value " + std::string(5000, 'x') + "\n"
                       "setoption name BookFile\n"),
              "info string using Polyglot book lines book.bin, 71 entries\n"
              "info string cannot open Polyglot book missing.bin, not using a Polyglot book\n"
              "info string Polyglot book folder.bin is no regular file, not using a Polyglot book\n"
              "info string Polyglot book empty.bin holds no entry, not using a Polyglot book\n"
              "info string setoption: BookFile takes a text of at most 4095 bytes\n"
              "info string not using a Polyglot book\n");
    const std::string searched = searchOf(&engine, "position startpos\ngo depth 2\n");
    EXPECT_EQ(searched.rfind("info depth 2 ", 0), 0u) << searched;
    // OwnBook false keeps every book out, the Polyglot book too.
    EXPECT_EQ(exchange(&engine, "setoption name BookFile value lines book.bin\nsetoption name OwnBook value false\n"),
              "info string using Polyglot book lines book.bin, 71 entries\n");
    const std::string noBook = searchOf(&engine, "position startpos\ngo depth 2\n");
    EXPECT_EQ(noBook.rfind("info depth 2 ", 0), 0u) << noBook;
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// --- xboard --------------------------------------------------------------------------

// Everything the text prints up to the "pong" of a "ping" sent after it.
std::string xboardExchange(EngineProcess* engine, const std::string& text, int ping) {
    const size_t from = engine->output.size();
    const std::string pong = "\npong " + std::to_string(ping) + "\n";
    sendText(engine, text + "ping " + std::to_string(ping) + "\n");
    const size_t at = waitForOutputFrom(engine, pong, from, 20);
    EXPECT_NE(at, std::string::npos) << engine->output;
    return engine->output.substr(from, at == std::string::npos ? std::string::npos : at - from);
}

// An engine past its banner and the newline of its empty command line.
void startXboard(EngineProcess* engine, const fs::path& dir) {
    ASSERT_TRUE(startEngine(engine, "", dir.string()));
    ASSERT_TRUE(waitForOutput(engine, std::string(BANNER) + "\n"));
    engine->output.clear();
}

// The engine's next move after the text, "" if none comes.
std::string engineMoveAfter(EngineProcess* engine, const std::string& text) {
    const size_t from = engine->output.size();
    sendText(engine, text);
    const size_t at = waitForOutputFrom(engine, "\nmove ", from, 30);
    if (at == std::string::npos) return "";
    const size_t end = waitForOutputFrom(engine, "\n\n", at + 6, 30);
    return end == std::string::npos ? "" : engine->output.substr(at + 6, end - at - 6);
}

TEST(XboardPolybook, PlaysFromTheBookInBothColours) {
    const fs::path dir = testDirectory("xboard_polyglot");
    EngineProcess engine;
    startXboard(&engine, dir);
    EXPECT_EQ(xboardExchange(&engine, "polybook " + LINES_BOOK + "\n", 2), "\n\n" + USING_LINES_BOOK + "\n\n\n");
    struct Case {
        const char* moves;              // played in force mode, then "go"
        std::set<std::string> expected;
    };
    const Case cases[] = {
        {"", {"e2e4", "d2d4"}},
        {BOOK_POSITIONS[1].moves, {"e1g1"}},
        {BOOK_POSITIONS[2].moves, {"e8g8"}},
        {BOOK_POSITIONS[3].moves, {"e1c1"}},
        {BOOK_POSITIONS[4].moves, {"e8c8"}},
        {BOOK_POSITIONS[5].moves, {"e5d6"}},
        {BOOK_POSITIONS[6].moves, {"d4e3"}},
        {BOOK_POSITIONS[7].moves, {"b7a8q", "b7c8n"}},
    };
    for (const Case& c : cases) {
        std::string input = "new\nforce\n";
        std::string moves = c.moves;
        for (size_t at = 0; at < moves.size(); at += 5) input += moves.substr(at, 4) + "\n";
        const std::string move = engineMoveAfter(&engine, input + "go\n");
        EXPECT_EQ(c.expected.count(move), 1u) << c.moves << ": " << move;
    }
    // As Black in a game: after 1. e4 the book has c7c5 and d7d5.
    const std::string reply = engineMoveAfter(&engine, "new\ne2e4\n");
    EXPECT_TRUE(reply == "c7c5" || reply == "d7d5") << reply;
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

TEST(XboardPolybook, CommandOptionAndTheirReplies) {
    const fs::path dir = testDirectory("xboard_polyglot_replies");
    EngineProcess engine;
    startXboard(&engine, dir);
    struct Case {
        std::string input;
        std::string reply;
    };
    const Case cases[] = {
        {"polybook lines book.bin\n", "\n\nusing Polyglot book lines book.bin, 71 entries\n\n"},
        {"polybook\n", std::string("\n\n") + NOT_IN_USE + "\n\n"},
        {"polybook missing.bin\n", "\n\ncannot open Polyglot book missing.bin, not using a Polyglot book\n\n"},
        {"option Polyglot Book=lines book.bin\n", "\n\nusing Polyglot book lines book.bin, 71 entries\n\n"},
        {"option Polyglot Book=\n", std::string("\n\n") + NOT_IN_USE + "\n\n"},
        {"option Polyglot Book=missing.bin\n",
         "\ntellusererror cannot open Polyglot book missing.bin, not using a Polyglot book\n"},
        {"option Polyglot Book=" + dir.string() + "\n",
         "\ntellusererror Polyglot book " + dir.string() + " is no regular file, not using a Polyglot book\n"},
        {"option Threads=4\n", "\n\nError (unknown option): option Threads=4\n"},
        {"option Polyglot Book\n", "\n\nError (option needs NAME=VALUE): option Polyglot Book\n"},
        {"option\n", "\n\nError (option needs NAME=VALUE): option \n"},
    };
    int ping = 0;
    for (const Case& c : cases) EXPECT_EQ(xboardExchange(&engine, c.input, ++ping), c.reply + "\n") << c.input;
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// "nobook" keeps the Polyglot book out as well; "book" lets it in again.
// An analysis goes on with the new book after "polybook".
TEST(XboardPolybook, NobookAndAnalysis) {
    const fs::path dir = testDirectory("xboard_polyglot_nobook");
    EngineProcess engine;
    startXboard(&engine, dir);
    xboardExchange(&engine, "polybook lines book.bin\nnobook\n", 1);
    size_t from = engine.output.size();
    sendText(&engine, std::string("new\npost\nlevel 40 1 0\nforce\n") + "e2e4\ne7e5\ng1f3\nb8c6\nf1b5\na7a6\nb5a4\ng8f6\ngo\n");
    ASSERT_NE(waitForOutputFrom(&engine, "\nmove ", from, 30), std::string::npos);
    EXPECT_NE(engine.output.find("\n 2 ", from), std::string::npos) << "no search: " << engine.output.substr(from);
    EXPECT_EQ(engineMoveAfter(&engine, "book\nnew\nforce\ne2e4\ne7e5\ng1f3\nb8c6\nf1b5\na7a6\nb5a4\ng8f6\ngo\n"), "e1g1");

    // Analysis of a position the book does not hold (it would answer at once).
    xboardExchange(&engine, "force\nnew\nforce\na2a3\npost\n", 2);
    from = engine.output.size();
    sendText(&engine, "analyze\n");
    ASSERT_NE(waitForOutputFrom(&engine, "\n 3 ", from, 30), std::string::npos) << engine.output.substr(from);
    from = engine.output.size();
    sendText(&engine, "polybook\n");
    ASSERT_NE(waitForOutputFrom(&engine, NOT_IN_USE, from, 30), std::string::npos);
    // The analysis starts again: a first iteration after the reply.
    EXPECT_NE(waitForOutputFrom(&engine, "\n 2 ", engine.output.find(NOT_IN_USE, from), 30), std::string::npos)
        << engine.output.substr(from);
    xboardExchange(&engine, "exit\n", 3);
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

}  // namespace
