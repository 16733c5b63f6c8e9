// Book minimax and rewrite: walks of small books checked against values
// worked out by hand from the leaf searches, transpositions, repetitions,
// illegal book moves and the failure cases.
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "book/book_file.h"
#include "book/book_minimax.h"
#include "position/position.h"
#include "search/book_rescore.h"
#include "search/gamelog.h"
#include "search/iterate.h"
#include "search/newgame.h"
#include "search/search_record.h"
#include "search/thinking.h"
#include "search/threads.h"
#include "search/timeman.h"


#include "book_test_support.h"

namespace book_test {
namespace {

class BookMinimax : public ::testing::Test {
protected:
    void SetUp() override {
        startPosition();
        // Every walk starts with an empty position table, as in a fresh run.
        std::memset(positionTable, 0, sizeof positionTable);
        positionTableUsed = 0;
        postEnabled = false;
        gameLogEnabled = false;
        unlink(REWRITTEN_BOOK_FILE_NAME);
    }
    void TearDown() override { bookDisabled = false; }

    // Runs "minmaxbook" and returns what it printed.
    std::string rewrite() {
        testing::internal::CaptureStdout();
        rescoreBook();
        return testing::internal::GetCapturedStdout();
    }

    // The leaf search value (side to move's view) of the position after the
    // line, searched as the walk searches it.
    float leafValue(const std::vector<const char*>& line) {
        for (const char* text : line) {
            makeMove(P(), moveByText(text));
            P()->sideToMove = -P()->sideToMove;
        }
        const bool wasDisabled = bookDisabled;
        bookDisabled = true;
        softTimeLimit = hardTimeLimit = 0;
        beginSearch(DEFAULT_ROOT_OPTIONS);
        iterate(BOOK_LEAF_DEPTH);
        bookDisabled = wasDisabled;
        float v = mainSearch.bestScore;
        for (size_t i = 0; i < line.size(); ++i) {
            P()->sideToMove = -P()->sideToMove;
            unmakeMove(P());
        }
        refreshGamePosition();
        return v;
    }

    static std::map<uint64_t, float> recordsOf(const std::vector<BookEntry>& entries) {
        std::map<uint64_t, float> out;
        for (const BookEntry& e : entries) out[entryKey(e)] = e.score;
        return out;
    }
};

std::string leafLine(int previous, int now, int endpoints) {
    return "\nprevious: " + std::to_string(previous) + ", now " + std::to_string(now) + ", endpoints " +
           std::to_string(endpoints) + "\n";
}
std::string summaryLine(int previous, int now) {
    return "previous: " + std::to_string(previous) + ", now " + std::to_string(now) + "\n";
}

std::set<std::string> moveSet(const Move* first, const Move* last) {
    std::set<std::string> texts;
    for (const Move* m = first; m < last; ++m) texts.insert(coordinate(*m));
    return texts;
}

bool isSorted(const std::vector<BookEntry>& entries) {
    for (size_t i = 1; i < entries.size(); ++i)
        if (compareBookEntries(&entries[i - 1], &entries[i]) >= 0) return false;
    return true;
}

TEST_F(BookMinimax, SingleEntryBookAfterE4) {
    const uint64_t e4 = keyAfter({"e2e4"});
    const float e = leafValue({"e2e4"});
    useBook({makeBookEntry(e4, 0.0f)});
    const std::string out = rewrite();
    EXPECT_EQ(out, leafLine(1, 0, 1) + summaryLine(1, 1));
    std::vector<BookEntry> written = readBook(REWRITTEN_BOOK_FILE_NAME);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(entryKey(written[0]), e4);
    EXPECT_EQ(written[0].score, -e);
    EXPECT_EQ(written[0].reserved, 0u);
    EXPECT_TRUE(bookDisabled);
}

// Start -> 1.e4 e5 (leaf), 1.d4 d5 2.Nf3 (leaf) and 1.Nf3 d5 2.d4, which
// reaches the same position.  Worked by hand with eC and eG the leaf values
// for the side to move:
//   e4 e5: -eC   e4: eC   d4 d5 Nf3: -eG   d4 d5: eG   d4: -eG
//   Nf3 d5: eG   Nf3: -eG
TEST_F(BookMinimax, SmallTreeWithTranspositionMatchesHandWorkedValues) {
    const uint64_t kA = keyAfter({"e2e4"}), kC = keyAfter({"e2e4", "e7e5"});
    const uint64_t kB = keyAfter({"d2d4"}), kD = keyAfter({"d2d4", "d7d5"});
    const uint64_t kG = keyAfter({"d2d4", "d7d5", "g1f3"});
    const uint64_t kE = keyAfter({"g1f3"}), kF = keyAfter({"g1f3", "d7d5"});
    ASSERT_EQ(kG, keyAfter({"g1f3", "d7d5", "d2d4"}));
    const float eC = leafValue({"e2e4", "e7e5"});
    const float eG = leafValue({"d2d4", "d7d5", "g1f3"});
    std::vector<BookEntry> entries;
    for (uint64_t k : {kA, kB, kC, kD, kE, kF, kG}) entries.push_back(makeBookEntry(k, 0.0f));
    useBook(entries);

    const std::string out = rewrite();
    // Two end positions, the transposed one searched once.
    EXPECT_EQ(out.rfind(leafLine(7, 0, 1), 0), 0u) << out;
    EXPECT_NE(out.find(", endpoints 2\n"), std::string::npos) << out;
    EXPECT_EQ(out.find(", endpoints 3"), std::string::npos) << out;
    EXPECT_TRUE(out.ends_with("\n" + summaryLine(7, 7))) << out;
    std::vector<BookEntry> written = readBook(REWRITTEN_BOOK_FILE_NAME);
    EXPECT_TRUE(isSorted(written));
    const std::map<uint64_t, float> expected = {
        {kC, -eC}, {kA, eC}, {kG, -eG}, {kD, eG}, {kB, -eG}, {kF, eG}, {kE, -eG}};
    EXPECT_EQ(recordsOf(written), expected);
}

// 1.Nf3 Nf6 2.Ng1 Ng8 returns to the start; 3.Nf3 then repeats a position
// of the path: a draw, not searched and not written again.
TEST_F(BookMinimax, RepetitionOnThePathScoresZero) {
    const std::vector<const char*> line = {"g1f3", "g8f6", "f3g1", "f6g8"};
    std::vector<BookEntry> entries;
    for (size_t n = 1; n <= line.size(); ++n)
        entries.push_back(makeBookEntry(keyAfter({line.begin(), line.begin() + n}), 1.0f));
    useBook(entries);
    const std::string out = rewrite();
    EXPECT_EQ(out, summaryLine(4, 4));       // no leaf line: nothing searched
    std::vector<BookEntry> written = readBook(REWRITTEN_BOOK_FILE_NAME);
    ASSERT_EQ(written.size(), 4u);
    for (const BookEntry& e : written) EXPECT_EQ(e.score, 0.0f);
}

// 1.e4 e5 2.Nf3 Nf6 3.Ng1 Ng8 comes back to the position after 1.e4 e5, but
// without its en-passant square, so the walk goes into it once more: there
// 3.Nf3 repeats a position of the path (0) and 3.d4 is a leaf, and that
// inner value leaves out the leaf 3.Nxe5.  The score written for 1.e4 e5 is
// that of its whole subtree, the one that 1.e4 is backed up with: the best
// of its two book moves, from the other side.
TEST_F(BookMinimax, AReturnWithAnotherEnPassantSquareKeepsTheWholeValue) {
    const std::vector<const char*> line = {"e2e4", "e7e5", "g1f3", "g8f6", "f3g1", "f6g8"};
    std::vector<BookEntry> entries;
    for (size_t n = 1; n < line.size(); ++n)
        entries.push_back(makeBookEntry(keyAfter({line.begin(), line.begin() + n}), 0.0f));
    const uint64_t kE4 = keyAfter({"e2e4"}), kE5 = keyAfter({"e2e4", "e7e5"});
    const uint64_t kNf3 = keyAfter({"e2e4", "e7e5", "g1f3"}), kD4 = keyAfter({"e2e4", "e7e5", "d2d4"});
    ASSERT_EQ(keyAfter(line), kE5);
    entries.push_back(makeBookEntry(kD4, 0.0f));
    entries.push_back(makeBookEntry(keyAfter({"e2e4", "e7e5", "g1f3", "g8f6", "f3e5"}), 0.0f));
    useBook(entries);
    rewrite();
    const std::map<uint64_t, float> written = recordsOf(readBook(REWRITTEN_BOOK_FILE_NAME));
    ASSERT_EQ(written.size(), 7u);
    EXPECT_EQ(written.at(kE5), -std::max(written.at(kNf3), written.at(kD4)));
    EXPECT_EQ(written.at(kE4), -written.at(kE5));
}

// The game went 1.Nf3 Nf6 2.Ng1; the book line 2...Ng8 3.Nf3 repeats the
// position after 1.Nf3 of the game.
TEST_F(BookMinimax, RepetitionOfAGamePositionScoresZero) {
    const uint64_t kNg8 = keyAfter({"g1f3", "g8f6", "f3g1", "f6g8"});
    const uint64_t kNf3 = keyAfter({"g1f3"});
    playGameMoves({"g1f3", "g8f6", "f3g1"});
    useBook({makeBookEntry(kNg8, 1.0f), makeBookEntry(kNf3, 1.0f)});
    const std::string out = rewrite();
    EXPECT_EQ(out, summaryLine(2, 1));
    std::vector<BookEntry> written = readBook(REWRITTEN_BOOK_FILE_NAME);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(entryKey(written[0]), kNg8);
    EXPECT_EQ(written[0].score, 0.0f);
}

TEST_F(BookMinimax, IllegalBookMovesAreIgnored) {
    varno_test::setupFen("4k3/8/8/8/4r3/8/4N3/4K3 w - - 0 1");   // the knight is pinned
    useBook({makeBookEntry(keyAfter({"e2c3"}), 0.0f)});
    const std::string out = rewrite();
    EXPECT_EQ(out, summaryLine(1, 0));
    EXPECT_EQ(readFile(REWRITTEN_BOOK_FILE_NAME), "");
}

TEST_F(BookMinimax, EmptyBookSearchesTheGamePositionOnce) {
    useBook(std::string());
    const std::string out = rewrite();
    EXPECT_EQ(out, leafLine(0, 0, 1) + summaryLine(0, 0));
    struct stat info;
    ASSERT_EQ(stat(REWRITTEN_BOOK_FILE_NAME, &info), 0);
    EXPECT_EQ(info.st_size, 0);
}

// The walk plays on the game position and leaves it, its tables and the
// list of its moves as they were.
TEST_F(BookMinimax, GamePositionIsRestored) {
    playGameMoves({"e2e4"});
    useBook({makeBookEntry(keyAfter({"e7e5"}), 0.0f), makeBookEntry(keyAfter({"c7c5"}), 0.0f)});
    const KeySet keys = P()->keys;
    const UndoEntry* top = P()->undoTop;
    const std::set<std::string> before = moveSet(rootMoves, rootMovesEnd);
    rewrite();
    EXPECT_EQ(P()->keys.hashKey, keys.hashKey);
    EXPECT_EQ(P()->undoTop, top);
    EXPECT_EQ(P()->sideToMove, -1);
    // The piece lists may come back in another order, so the moves may too.
    EXPECT_EQ(moveSet(rootMoves, rootMovesEnd), before);
}

TEST_F(BookMinimax, SecondRunFindsEverythingScored) {
    const std::vector<const char*> line = {"g1f3", "g8f6", "f3g1", "f6g8"};
    std::vector<BookEntry> entries;
    for (size_t n = 1; n <= line.size(); ++n)
        entries.push_back(makeBookEntry(keyAfter({line.begin(), line.begin() + n}), 1.0f));
    useBook(entries);
    rewrite();
    EXPECT_EQ(rewrite(), summaryLine(4, 0));
    EXPECT_EQ(readFile(REWRITTEN_BOOK_FILE_NAME), "");
}

TEST_F(BookMinimax, UncreatableOutputGetsOneLine) {
    useBook({makeBookEntry(keyAfter({"g1f3"}), 0.0f), makeBookEntry(keyAfter({"g1f3", "g8f6"}), 0.0f),
             makeBookEntry(keyAfter({"g1f3", "g8f6", "f3g1"}), 0.0f),
             makeBookEntry(keyAfter({"g1f3", "g8f6", "f3g1", "f6g8"}), 0.0f)});
    ASSERT_EQ(mkdir(REWRITTEN_BOOK_FILE_NAME, 0755), 0);
    const std::string out = rewrite();
    rmdir(REWRITTEN_BOOK_FILE_NAME);
    EXPECT_EQ(out, summaryLine(4, 4) + "\ncannot create openings.tmp\n");
}

TEST_F(BookMinimax, FullPositionTableStopsTheWalk) {
    useBook({makeBookEntry(keyAfter({"g1f3"}), 0.0f), makeBookEntry(keyAfter({"g1f3", "g8f6"}), 0.0f),
             makeBookEntry(keyAfter({"g1f3", "g8f6", "f3g1"}), 0.0f),
             makeBookEntry(keyAfter({"g1f3", "g8f6", "f3g1", "f6g8"}), 0.0f)});
    positionTableUsed = POSITION_TABLE_SLOTS - 1;
    const std::string out = rewrite();
    positionTableUsed = 0;
    EXPECT_EQ(out, "\nposition table full, book walk stopped\n");
    EXPECT_NE(access(REWRITTEN_BOOK_FILE_NAME, F_OK), 0);
}

// The output buffer cannot fill with distinct book positions, so its room
// is narrowed here to see the exit.
TEST_F(BookMinimax, FullOutputExitsWithStatusFour) {
    useBook({makeBookEntry(keyAfter({"g1f3"}), 0.0f), makeBookEntry(keyAfter({"g1f3", "g8f6"}), 0.0f),
             makeBookEntry(keyAfter({"g1f3", "g8f6", "f3g1"}), 0.0f),
             makeBookEntry(keyAfter({"g1f3", "g8f6", "f3g1", "f6g8"}), 0.0f)});
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            BookEntry out[8];
            int64_t written = 0;
            bookOutputRoom = 2;
            bookMinimax(P(), out, &written, searchBookLeaf);
            std::exit(0);
        },
        testing::ExitedWithCode(4), "");
}

}  // namespace
}  // namespace book_test
