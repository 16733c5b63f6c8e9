// varno-book and the shipped book: PGN in, book out, and the engine playing
// from the result; the shipped book, the opening lines of book/openings.pgn
// rescored by the engine's own book minimax.
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>

#include "book_test_support.h"
#include "book/book_file.h"
#include "book/book_minimax.h"
#include "book/book_probe.h"
#include "eval/eval.h"
#include "movegen/movegen.h"
#include "position/position.h"
#include "position/settings.h"
#include "search/gamelog.h"
#include "search/iterate.h"
#include "search/search_record.h"
#include "search/thinking.h"
#include "search/threads.h"
#include "search/timeman.h"

namespace book_test {
namespace {

// Runs varno-book with the arguments; its exit status, standard error in *err.
int runTool(const std::string& args, std::string* err = nullptr) {
    const std::string command = std::string(VARNO_BOOK_TOOL) + " " + args + " 2>tool.err";
    int status = std::system(command.c_str());
    if (err) *err = readFile("tool.err");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const char* const GAMES =
    "[Event \"one\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n"
    "1. e4 {a comment with 2. d4 in it} e5 (1... c5 2. Nf3 (2. c3)) 2. Nf3 $1 Nc6 3. Bb5 1-0\n\n"
    "[Event \"two\"]\n[Result \"0-1\"]\n\n"
    "1. e4 c5 ; the rest of this line is a comment 2. c3\n2. Nf3 d6 0-1\n\n"
    "% an escaped line\n"
    "1.e4 e5 2.Nf3 Nf6 1/2-1/2\n";

struct Expected { std::vector<const char*> line; float score; int games; };

// Every position with its score from the mover's side and its game count.
const std::vector<Expected> GAME_POSITIONS = {
    {{"e2e4"}, 0.0f, 3},                       // won, lost, drawn
    {{"e2e4", "e7e5"}, -0.5f, 2},
    {{"e2e4", "e7e5", "g1f3"}, 0.5f, 2},
    {{"e2e4", "e7e5", "g1f3", "b8c6"}, -1.0f, 1},
    {{"e2e4", "e7e5", "g1f3", "b8c6", "f1b5"}, 1.0f, 1},
    {{"e2e4", "e7e5", "g1f3", "g8f6"}, 0.0f, 1},
    {{"e2e4", "c7c5"}, 1.0f, 1},
    {{"e2e4", "c7c5", "g1f3"}, -1.0f, 1},
    {{"e2e4", "c7c5", "g1f3", "d7d6"}, 1.0f, 1},
};

std::map<uint64_t, float> expectedBook(int minGames, size_t plies) {
    std::map<uint64_t, float> out;
    for (const Expected& e : GAME_POSITIONS)
        if (e.games >= minGames && e.line.size() <= plies) out[keyAfter(e.line)] = e.score;
    return out;
}

std::map<uint64_t, float> bookOf(const std::vector<BookEntry>& entries) {
    std::map<uint64_t, float> out;
    for (size_t i = 0; i < entries.size(); ++i) {
        out[entryKey(entries[i])] = entries[i].score;
        EXPECT_EQ(entries[i].reserved, 0u);
        if (i > 0) {
            EXPECT_LT(compareBookEntries(&entries[i - 1], &entries[i]), 0) << "unsorted";
        }
    }
    return out;
}

TEST(BookTool, BuildsKeysAndScoresFromTheMainLines) {
    startPosition();
    writeFile("games.pgn", GAMES);
    struct Case { std::string args; int minGames; size_t plies; };
    const Case cases[] = {
        {"--min-games 1", 1, 99},
        {"", 2, 99},                        // default: positions of two games or more
        {"--min-games 1 --plies 2", 1, 2},
    };
    for (const Case& c : cases) {
        std::string err;
        ASSERT_EQ(runTool(c.args + " games.pgn >tool.bin", &err), 0) << err;
        EXPECT_EQ(err.find("not a legal move"), std::string::npos) << err;
        EXPECT_EQ(bookOf(readBook("tool.bin")), expectedBook(c.minGames, c.plies)) << c.args;
    }
}

TEST(BookTool, BadMoveIsReportedAndTheRestIsUsed) {
    startPosition();
    writeFile("bad.pgn",
              "[Event \"broken\"]\n[White \"W\"]\n[Black \"K\"]\n\n1. e4 e5 2. Ke3 Nc6 *\n\n"
              "[Event \"fine\"]\n\n1. d4 d5 *\n");
    std::string err;
    ASSERT_EQ(runTool("--min-games 1 --output bad.bin bad.pgn", &err), 0);
    EXPECT_NE(err.find("game 1 (broken, W - K, line 1): move 2. Ke3 is not a legal move"), std::string::npos)
        << err;
    const std::map<uint64_t, float> expected = {{keyAfter({"e2e4"}), 0.0f},
                                                {keyAfter({"e2e4", "e7e5"}), 0.0f},
                                                {keyAfter({"d2d4"}), 0.0f},
                                                {keyAfter({"d2d4", "d7d5"}), 0.0f}};
    EXPECT_EQ(bookOf(readBook("bad.bin")), expected);
}

// SAN disambiguates among legal moves only, and a file letter means a pawn.
TEST(BookTool, ReadsSanAsAGuiWritesIt) {
    startPosition();
    writeFile("san.pgn",
              "1. e4 c5 2. Nf3 Nc6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 e5 6. Ndb5 d6 *\n"      // cxd4 with Nc6
              "[FEN \"4k3/8/8/8/1b6/8/3N4/4K1N1 w - - 0 1\"]\n\n1. Nf3 *\n");             // Nd2 is pinned
    std::string err;
    ASSERT_EQ(runTool("--min-games 1 san.pgn >san.bin", &err), 0) << err;
    EXPECT_EQ(err.find("not a legal move"), std::string::npos) << err;
    EXPECT_EQ(readBook("san.bin").size(), 13u);

    // A byte order mark, Windows line ends, en-passant marks, castling with zeros.
    writeFile("marks.pgn",
              "\xEF\xBB\xBF[Event \"marks\"]\r\n\r\n1. e4 d5 2. e5 f5 3. exf6e.p. Nxf6 4. Nf3 e6\r\n"
              "5. Be2 Be7 6. 0-0 O-O *\r\n1. e4 d5 2. e5 f5 3. exf6 e.p. *\r\n");
    ASSERT_EQ(runTool("--min-games 1 marks.pgn >marks.bin", &err), 0) << err;
    EXPECT_EQ(err.find("not a legal move"), std::string::npos) << err;
    const std::map<uint64_t, float> expected = {
        {keyAfter({"e2e4", "d7d5", "e4e5", "f7f5", "e5f6"}), 0.0f},
        {keyAfter({"e2e4", "d7d5", "e4e5", "f7f5", "e5f6", "g8f6", "g1f3", "e7e6", "f1e2", "f8e7",
                   "e1g1", "e8g8"}), 0.0f}};
    const std::map<uint64_t, float> got = bookOf(readBook("marks.bin"));
    EXPECT_EQ(got.size(), 12u);
    for (const auto& [key, score] : expected) EXPECT_EQ(got.count(key), 1u);
}

// A book without a position is no success: the tool says why, writes
// nothing (an older book of that name stays) and exits with status 1.
TEST(BookTool, NothingKeptIsReportedAsAFailure) {
    writeFile("two.pgn", "1. e4 e5 *\n\n1. d4 d5 *\n");
    writeFile("none.pgn", "[Event \"no moves\"]\n\n*\n");
    writeFile("old.bin", "old book");
    const struct {
        std::string args, message;
    } cases[] = {
        {"two.pgn", "varno-book: 2 games, but no position reached in at least 2 of them (--min-games); "
                    "no book written\n"},
        {"--min-games 5 --output old.bin games.pgn two.pgn",
         "varno-book: 5 games, but no position reached in at least 5 of them (--min-games); no book written\n"},
        {"none.pgn", "varno-book: no game with moves read; no book written\n"},
    };
    writeFile("games.pgn", GAMES);
    for (const auto& c : cases) {
        std::string err;
        writeFile("empty.bin", "");
        EXPECT_EQ(runTool(c.args + " >empty.bin", &err), 1) << c.args;
        EXPECT_EQ(err, c.message) << c.args;
        EXPECT_EQ(readFile("empty.bin"), "") << c.args;
    }
    EXPECT_EQ(readFile("old.bin"), "old book");
}

TEST(BookTool, UsageAndUnreadableInput) {
    EXPECT_EQ(runTool(""), 2);
    EXPECT_EQ(runTool("--plies x games.pgn"), 2);
    std::string err;
    EXPECT_EQ(runTool("no-such-file.pgn >none.bin", &err), 1);
    EXPECT_NE(err.find("cannot read no-such-file.pgn"), std::string::npos) << err;
}

// Collects the engine's output until the engine's next move; "" on timeout.
std::string engineMoveAfter(varno_test::EngineProcess* engine, const std::string& input) {
    size_t from = engine->output.size();
    varno_test::sendText(engine, input);
    size_t at = varno_test::waitForOutputFrom(engine, "\nmove ", from, 20);
    if (at == std::string::npos) return "";
    size_t end = varno_test::waitForOutputFrom(engine, "\n\n", at + 6, 20);
    if (end == std::string::npos) return "";
    return engine->output.substr(at + 6, end - at - 6);
}

void makeBookDir(const std::string& dir, const std::string& bookBytes) {
    mkdir(dir.c_str(), 0755);
    writeFile(dir + "/openings.bin", bookBytes);
}

TEST(BookTool, EnginePlaysFromABuiltBook) {
    writeFile("white.pgn", "1. e4 e5 2. Nf3 *\n1. e4 c5 2. Nf3 *\n");
    ASSERT_EQ(runTool("--min-games 1 white.pgn >white.bin"), 0);
    makeBookDir("roundtrip", readFile("white.bin"));
    varno_test::EngineProcess engine;
    ASSERT_TRUE(varno_test::startEngine(&engine, "", "roundtrip"));
    size_t from = engine.output.size();
    EXPECT_EQ(engineMoveAfter(&engine, "new\npost\ngo\n"), "e2e4");
    // A book move is played at once, without thinking lines.
    EXPECT_EQ(engine.output.find("\n 1 ", from), std::string::npos) << engine.output;
    EXPECT_EQ(engine.output.find("\n 2 ", from), std::string::npos) << engine.output;
    std::string reply = engineMoveAfter(&engine, "new\nforce\ne2e4\ngo\n");
    EXPECT_TRUE(reply == "e7e5" || reply == "c7c5") << reply;
    varno_test::sendText(&engine, "quit\n");
    EXPECT_EQ(varno_test::finishEngine(&engine), 0);
}

TEST(BookTool, NobookSearchesAndBookUsesTheBookAgain) {
    startPosition();
    makeBookDir("nobook", bookBytes({makeBookEntry(keyAfter({"a2a3"}), 0.0f)}));
    varno_test::EngineProcess engine;
    ASSERT_TRUE(varno_test::startEngine(&engine, "", "nobook"));
    varno_test::sendText(&engine, "nobook\nnew\npost\ngo\n");
    EXPECT_TRUE(varno_test::waitForOutput(&engine, "\nnot using opening book\n", 10));
    // It searches: thinking lines, where a book move would have come at once.
    EXPECT_TRUE(varno_test::waitForOutput(&engine, "\n 2 ", 20)) << engine.output;
    EXPECT_EQ(engineMoveAfter(&engine, "new\nbook\ngo\n"), "a2a3");
    varno_test::sendText(&engine, "quit\n");
    varno_test::finishEngine(&engine);
}

TEST(BookTool, MinmaxbookThroughTheEngine) {
    startPosition();
    makeBookDir("minmax", bookBytes({makeBookEntry(keyAfter({"e2e4"}), 0.0f)}));
    unlink("minmax/openings.tmp");
    varno_test::EngineProcess engine;
    ASSERT_TRUE(varno_test::startEngine(&engine, "", "minmax"));
    varno_test::sendText(&engine, "new\nminmaxbook\n");
    ASSERT_TRUE(varno_test::waitForOutput(&engine, "previous: 1, now 1\n", 60)) << engine.output;
    EXPECT_NE(engine.output.find("\nprevious: 1, now 0, endpoints 1\n"), std::string::npos);
    // The game position is still the start: a typed move is matched against its moves.
    varno_test::sendText(&engine, "force\ne2e4\nping 7\n");
    ASSERT_TRUE(varno_test::waitForOutput(&engine, "pong 7", 10));
    EXPECT_EQ(engine.output.find("illegal move"), std::string::npos) << engine.output;
    varno_test::sendText(&engine, "quit\n");
    varno_test::finishEngine(&engine);
    std::vector<BookEntry> rescored = readBook("minmax/openings.tmp");
    ASSERT_EQ(rescored.size(), 1u);
    EXPECT_EQ(entryKey(rescored[0]), keyAfter({"e2e4"}));
}

// The book the build makes: every entry reached from the start position by
// legal moves, in key order, with both colours' main replies in it.
TEST(ShippedBook, IsSortedLegalAndReachableFromTheStart) {
    startPosition();
    const std::string bytes = readFile(VARNO_SHIPPED_BOOK);
    ASSERT_EQ(bytes.size() % 16, 0u);
    useBook(bytes);
    ASSERT_GT(bookCount, 2000);
    for (int64_t i = 1; i < bookCount; ++i) ASSERT_LT(compareBookEntries(&book[i - 1], &book[i]), 0);

    std::vector<std::string> first = bookMoveTexts();
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (std::vector<std::string>{"c2c4", "d2d4", "e2e4", "g1f3"}));

    std::set<uint64_t> reached;
    int illegal = 0;
    struct Walk {
        static void from(std::set<uint64_t>* reached, int* illegal) {
            Move list[MAX_MOVES];
            Move* end = bookMoves(P(), list);
            for (Move* m = list; m < end; ++m) {
                int mover = P()->sideToMove;
                makeMove(P(), *m);
                if (kingAttacked(P(), mover)) ++*illegal;
                else if (reached->insert(bookKey(P(), mover)).second) {
                    P()->sideToMove = -mover;
                    from(reached, illegal);
                    P()->sideToMove = mover;
                }
                unmakeMove(P());
            }
        }
    };
    Walk::from(&reached, &illegal);
    EXPECT_EQ(illegal, 0);
    EXPECT_EQ(static_cast<int64_t>(reached.size()), bookCount);

    // Black's book replies to the main first moves.
    for (const char* move : {"e2e4", "d2d4", "c2c4", "g1f3"}) {
        makeMove(P(), moveByText(move));
        P()->sideToMove = -1;
        EXPECT_GE(bookMoveTexts().size(), 3u) << move;
        P()->sideToMove = 1;
        unmakeMove(P());
    }
}

// The shipped book is made from the opening lines by tools/rescore_book.sh;
// these tests fail when the committed file no longer matches the lines or
// the engine's search.  Run the script then and commit book/openings.bin.
const char* const RESCORE_HINT = "book/openings.bin is out of date: run tools/rescore_book.sh";

TEST(ShippedBook, HoldsThePositionsOfTheOpeningLines) {
    ASSERT_EQ(runTool(std::string("--min-games 1 ") + VARNO_OPENING_LINES + " >lines.bin"), 0);
    std::set<uint64_t> lines, shipped;
    for (const BookEntry& e : readBook("lines.bin")) lines.insert(entryKey(e));
    for (const BookEntry& e : readBook(VARNO_SHIPPED_BOOK)) shipped.insert(entryKey(e));
    EXPECT_GT(lines.size(), 2000u);
    EXPECT_EQ(shipped, lines) << RESCORE_HINT;
}

// The walk of "minmaxbook" from the start position, replayed without its
// searches: the order in which it first reaches every book position, the
// line that leads to each end position, and the value each inner position
// gets from the scores of the positions after its book moves.
struct ShippedWalk {
    std::map<uint64_t, float> scores;                 // the shipped book
    std::set<uint64_t> seen;
    std::vector<std::vector<Move>> leafLines;         // in walk order
    std::vector<uint64_t> leafKeys;
    std::vector<std::pair<uint64_t, float>> innerValues;   // key, expected score
    std::vector<Move> line;

    // The value of the position for its side to move, as the walk backs it up.
    float walk() {
        Move list[MAX_MOVES];
        Move* end = bookMoves(P(), list);
        if (end == list) return 0.0f;    // an end position: its score comes from a search
        float value = -128.0f;
        for (Move* m = list; m < end; ++m) {
            const int mover = P()->sideToMove;
            makeMove(P(), *m);
            if (!kingAttacked(P(), mover)) value = std::max(value, child(*m, mover));
            unmakeMove(P());
        }
        return value;
    }

    float child(const Move& m, int mover) {
        const uint64_t key = bookKey(P(), mover);
        if (!seen.insert(key).second) return scores.at(key);   // scored before
        P()->sideToMove = -mover;
        float value = 0.0f;                                    // a repetition
        if (!repetitionAdd(P())) {
            line.push_back(m);
            Move list[MAX_MOVES];
            const bool leaf = bookMoves(P(), list) == list;
            if (leaf) {
                leafLines.push_back(line);
                leafKeys.push_back(key);
            } else {
                innerValues.push_back({key, -walk()});
            }
            value = scores.at(key);
            line.pop_back();
            repetitionRemove(P());
        } else {
            seen.erase(key);
        }
        P()->sideToMove = mover;
        return value;
    }
};

TEST(ShippedBook, InnerScoresAreTheNegamaxOfTheirBookMoves) {
    startPosition();
    useBook(readFile(VARNO_SHIPPED_BOOK));
    ShippedWalk walk;
    for (int64_t i = 0; i < bookCount; ++i) walk.scores[entryKey(book[i])] = book[i].score;
    walk.walk();
    EXPECT_EQ(walk.seen.size(), walk.scores.size());
    EXPECT_GT(walk.leafKeys.size(), 200u);
    int mismatches = 0, nonZero = 0;
    for (const auto& [key, expected] : walk.innerValues) {
        if (walk.scores.at(key) != expected && ++mismatches <= 5)
            ADD_FAILURE() << std::hex << key << ": " << walk.scores.at(key) << " in the book, " << expected
                          << " from its book moves; " << RESCORE_HINT;
    }
    for (const auto& [key, score] : walk.scores) nonZero += score != 0.0f;
    EXPECT_EQ(mismatches, 0);
    // Rescored, not the lines' zeros.
    EXPECT_GT(nonZero, static_cast<int>(walk.scores.size()) * 9 / 10);
}

// The first end positions of the walk, searched as a fresh engine's
// "minmaxbook" searches them: the same lines played the same way, the same
// searches in the same order from the same empty evaluation caches (their
// entries outlive a search, so a score depends on the searches before it).
TEST(ShippedBook, EndScoresAreTheEnginesOwnSearch) {
    startPosition();
    useBook(readFile(VARNO_SHIPPED_BOOK));
    ShippedWalk walk;
    for (int64_t i = 0; i < bookCount; ++i) walk.scores[entryKey(book[i])] = book[i].score;
    walk.walk();
    ASSERT_GT(walk.leafLines.size(), 200u);
    postEnabled = false;
    gameLogEnabled = false;
    for (const TableDescriptor* cache : {&pawnCacheTable, &whitePieceCacheTable, &blackPieceCacheTable})
        std::memset(cache->storage, 0, cache->byteSize);
    for (size_t i = 0; i < 12; ++i) {
        startPosition();
        int mover = 0;
        for (const Move& m : walk.leafLines[i]) {
            mover = P()->sideToMove;
            makeMove(P(), m);
            P()->sideToMove = -mover;
            repetitionAdd(P());
        }
        bookDisabled = true;
        softTimeLimit = hardTimeLimit = 0;
        beginSearch(DEFAULT_ROOT_OPTIONS);
        iterate(BOOK_LEAF_DEPTH);
        bookDisabled = false;
        float score = mainSearch.bestScore;
        if (isNoMove(mainSearch.bestMove) && !kingAttacked(P(), P()->sideToMove)) score = 0.0f;
        EXPECT_EQ(bookKey(P(), mover), walk.leafKeys[i]);
        EXPECT_EQ(-score, walk.scores.at(walk.leafKeys[i])) << "end position " << i << "; " << RESCORE_HINT;
    }
    startPosition();
}

// The engine started next to the shipped book plays one of the first moves
// the book's choice allows: within the margin of the best score.
TEST(ShippedBook, EngineStartedNextToItPlaysABookMove) {
    startPosition();
    useBook(readFile(VARNO_SHIPPED_BOOK));
    Move list[MAX_MOVES];
    Move* end = bookMoves(P(), list);
    float best = -128.0f;
    for (Move* m = list; m < end; ++m) best = std::max(best, m->score);
    std::set<std::string> allowed;
    for (Move* m = list; m < end; ++m)
        if (m->score >= best - settings.scoreMargin) allowed.insert(moveLineText(P(), *m));
    ASSERT_FALSE(allowed.empty());

    makeBookDir("shipped", readFile(VARNO_SHIPPED_BOOK));
    varno_test::EngineProcess engine;
    ASSERT_TRUE(varno_test::startEngine(&engine, "", "shipped"));
    const std::string move = engineMoveAfter(&engine, "new\ngo\n");
    EXPECT_EQ(allowed.count(move), 1u) << move;
    varno_test::sendText(&engine, "quit\n");
    varno_test::finishEngine(&engine);
}

}  // namespace
}  // namespace book_test
