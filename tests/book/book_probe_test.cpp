// The probe: which moves lead into the book, the choice among them, and the
// root search answering from the book.

#include "book/book_file.h"
#include "book/book_probe.h"
#include "movegen/movegen.h"
#include "position/position.h"
#include "search/iterate.h"
#include "search/search_record.h"
#include "search/thinking.h"
#include "search/threads.h"
#include "search/timeman.h"

#include "book_test_support.h"

namespace book_test {
namespace {

TEST(BookProbe, PositionAfterE4KeyedForWhiteGivesE2E4) {
    startPosition();
    const uint64_t key = P()->keys.hashKey;
    makeMove(P(), moveByText("e2e4"));
    const uint64_t afterE4 = P()->keys.hashKey;
    unmakeMove(P());
    ASSERT_EQ(P()->keys.hashKey, key);

    useBook({makeBookEntry(afterE4 ^ 1, 0.75f)});
    Move list[MAX_MOVES];
    Move* end = bookMoves(P(), list);
    ASSERT_EQ(end - list, 1);
    EXPECT_EQ(coordinate(list[0]), "e2e4");
    EXPECT_EQ(list[0].score, 0.75f);
    EXPECT_EQ(coordinate(chooseBookMove(list, end)), "e2e4");

    useBook({makeBookEntry(~afterE4, 0.75f)});    // keyed as if Black had moved
    EXPECT_TRUE(bookMoveTexts().empty());
}

TEST(BookProbe, KeptMovesStayInGeneratedOrderAndPositionIsUntouched) {
    startPosition();
    const std::vector<const char*> picks = {"a2a3", "g1f3", "e2e4", "b1c3", "h2h4"};
    std::vector<BookEntry> entries;
    for (size_t i = 0; i < picks.size(); ++i)
        entries.push_back(makeBookEntry(keyAfter({picks[i]}), static_cast<float>(i)));
    useBook(entries);

    Move generated[MAX_MOVES];
    Move* gend = generateMoves(P(), generated);
    std::vector<std::string> expected;
    for (Move* m = generated; m < gend; ++m)
        if (std::find_if(picks.begin(), picks.end(), [&](const char* p) { return coordinate(*m) == p; }) != picks.end())
            expected.push_back(coordinate(*m));

    const KeySet keys = P()->keys;
    const UndoEntry* top = P()->undoTop;
    Move list[MAX_MOVES];
    Move* end = bookMoves(P(), list);
    EXPECT_EQ(P()->keys.hashKey, keys.hashKey);
    EXPECT_EQ(P()->keys.pawnKey, keys.pawnKey);
    EXPECT_EQ(P()->undoTop, top);
    EXPECT_EQ(P()->sideToMove, 1);
    ASSERT_EQ(static_cast<size_t>(end - list), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(coordinate(list[i]), expected[i]);
        size_t pick = std::find_if(picks.begin(), picks.end(),
                                   [&](const char* p) { return expected[i] == p; }) - picks.begin();
        EXPECT_EQ(list[i].score, static_cast<float>(pick));   // the entry's score replaces the move's
    }
}

// With a fresh engine every check mark and both stamps are 0: a move
// generated then would claim a check it does not give.
TEST(BookProbe, BookMovesNeverCarryStaleCheckFlags) {
    startPosition();
    std::memset(P()->checkStamps, 0, sizeof P()->checkStamps);
    P()->whiteCheckStamp = P()->blackCheckStamp = 0;
    useBook({makeBookEntry(keyAfter({"e2e4"}), 0.0f)});
    Move list[MAX_MOVES];
    Move* end = bookMoves(P(), list);
    ASSERT_EQ(end - list, 1);
    EXPECT_EQ(list[0].checks, 0);
    EXPECT_STREQ(moveToText(list[0]), "e2-e4");
}

// No legality test: a move into a book position is kept even if it leaves
// the mover's king attacked.
TEST(BookProbe, IllegalMoveIntoTheBookIsKept) {
    varno_test::setupFen("4k3/8/8/8/4r3/8/4N3/4K3 w - - 0 1");   // the knight is pinned
    useBook({makeBookEntry(keyAfter({"e2c3"}), 0.0f)});
    EXPECT_EQ(bookMoveTexts(), std::vector<std::string>{"e2c3"});
}

// How often each move of a list with the given scores is chosen in n calls.
std::vector<int> choiceCounts(const std::vector<float>& scores, int n) {
    startPosition();
    Move list[MAX_MOVES];
    Move* end = generateMoves(P(), list);
    EXPECT_GE(end - list, static_cast<long>(scores.size()));
    for (size_t i = 0; i < scores.size(); ++i) list[i].score = scores[i];
    std::vector<int> counts(scores.size());
    for (int k = 0; k < n; ++k) {
        Move chosen = chooseBookMove(list, list + scores.size());
        for (size_t i = 0; i < scores.size(); ++i)
            if (sameMove(chosen, list[i])) ++counts[i];
    }
    return counts;
}

TEST(BookChoice, OnlyMovesWithinTheMarginOfTheBestArePlayed) {
    struct Case { std::vector<float> scores; std::vector<bool> playable; };
    const Case cases[] = {
        {{0.30f, 0.10f}, {true, true}},
        {{0.30f, 0.04f}, {true, false}},
        {{0.04f, 0.30f}, {false, true}},
        {{0.0f, 0.0f, 0.0f}, {true, true, true}},
        {{-1.0f, -1.2f, -1.3f}, {true, true, false}},
        // Below the floor of -128 only what lies within the margin of it counts ...
        {{-128.1f, -300.0f}, {true, false}},
        // ... and when nothing does, the true best is played.
        {{-300.0f, -200.0f, -200.2f}, {false, true, true}},
    };
    for (const Case& c : cases) {
        std::vector<int> counts = choiceCounts(c.scores, 300);
        for (size_t i = 0; i < c.scores.size(); ++i) {
            if (c.playable[i]) EXPECT_GT(counts[i], 0) << "score " << c.scores[i];
            else EXPECT_EQ(counts[i], 0) << "score " << c.scores[i];
        }
    }
}

// The root search: a book move is played without searching.
TEST(BookSearch, RootSearchPlaysTheBookMoveWithoutSearching) {
    startPosition();
    useBook({makeBookEntry(keyAfter({"e2e4"}), 0.0f)});
    bookDisabled = false;
    softTimeLimit = hardTimeLimit = 0;
    beginSearch(DEFAULT_ROOT_OPTIONS);
    iterate(16384);
    EXPECT_EQ(coordinate(mainSearch.bestMove), "e2e4");
    EXPECT_EQ(mainSearch.bestMove.checks, 0);
    EXPECT_EQ(mainSearch.moves + mainSearch.qMoves, 0u);
}

TEST(BookSearch, DisabledBookIsNotConsulted) {
    startPosition();
    useBook({makeBookEntry(keyAfter({"a2a3"}), 0.0f)});
    bookDisabled = true;
    softTimeLimit = hardTimeLimit = 0;
    postEnabled = false;
    beginSearch(DEFAULT_ROOT_OPTIONS);
    iterate(2 * 256);
    bookDisabled = false;
    EXPECT_GT(mainSearch.moves + mainSearch.qMoves, 0u);
}

}  // namespace
}  // namespace book_test
