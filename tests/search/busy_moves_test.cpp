// Moves put off because another thread searches them: a move put off is
// still searched, after the others, and a search leaves no mark behind.
#include "movegen/movegen.h"
#include "position/position.h"
#include "position/units.h"
#include "book/book_file.h"
#include "search/alphabeta.h"
#include "search/busy_moves.h"
#include "search/iterate.h"
#include "search/threads.h"
#include "search/ttable.h"
#include "search_fixture.h"

using namespace search_test;

namespace {

constexpr const char* MATE_IN_ONE = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
constexpr const char* MIDDLEGAME =
    "r1bq1rk1/pp4bp/2np4/2p1p1p1/P1N1P3/1P1P1NP1/1BP1QPKP/1R3R2 w - - 0 1";

void clearMarks() {
    for (std::atomic<uint64_t>& slot : varno::busyMoves) slot.store(0);
}

bool noMarkLeft() {
    for (const std::atomic<uint64_t>& slot : varno::busyMoves)
        if (slot.load() != 0) return false;
    return true;
}

// Marks every move of the current position as searched by another thread.
void markEveryMove() {
    varno::Move list[varno::MAX_MOVES];
    varno::Move* end = varno::generateMoves(P(), list);
    const uint64_t key = P()->keys.hashKey ^ static_cast<uint64_t>(static_cast<int64_t>(P()->sideToMove));
    for (varno::Move* m = list; m < end; ++m) varno::markMoveBusy(varno::busyMoveMark(key, *m));
}

// Marks every move of every position one root move away.
void markEveryMoveOfTheChildren() {
    varno::Move list[varno::MAX_MOVES];
    varno::Move* end = varno::generateMoves(P(), list);
    for (varno::Move* m = list; m < end; ++m) {
        play(*m);
        markEveryMove();
        takeBack();
    }
}

// The nodes of a one-thread search of MIDDLEGAME to 6 plies, on emptied
// evaluation caches: what an earlier search left in them can change a
// search's values here and there, and so its node count.
uint64_t oneThreadNodes(bool marked) {
    prepareSearch(MIDDLEGAME);
    for (varno::TableDescriptor* table : {&varno::gameCaches.pawns, &varno::gameCaches.whitePieces,
                                          &varno::gameCaches.blackPieces})
        std::memset(table->storage, 0, table->byteSize);
    varno::bookDisabled = true;
    varno::mainSearch.previousBestScore = 0.0f;
    varno::mainSearch.options.threads = 1;
    if (marked) markEveryMoveOfTheChildren();
    varno::busyMovesMarked = true;   // as a search of several threads left it
    varno::iterate(6 * varno::ONE_PLY);
    return varno::mainSearch.moves + varno::mainSearch.qMoves;
}

struct MarkingGuard {
    MarkingGuard() {
        clearMarks();
        varno::busyMovesMarked = true;
    }
    ~MarkingGuard() {
        varno::busyMovesMarked = false;
        clearMarks();
    }
};

// Every move but the first is busy, the mate among them: it is searched
// after the others and still found.  (The table's move, a quiet rook move,
// is the node's first, so the mate is not searched before the others.)
TEST(BusyMoves, AMovePutOffIsSearchedAfterTheOthers) {
    MarkingGuard guard;
    prepareSearch(MATE_IN_ONE);
    const varno::Move mate = findMove("a1a8");
    varno::hashStore(P(), 2 * varno::ONE_PLY, 0.0f, -128.0f, 128.0f, findMove("a1a2"), false);
    markEveryMove();
    EXPECT_EQ(varno::alphaBeta(T(), 768, true, -128.0f, 128.0f, 4 * varno::ONE_PLY), 511.0f);
    const varno::HashEntry* e = varno::hashProbe(P());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->from * 4, mate.from);
    EXPECT_EQ(e->to * 4, mate.to);
}

// A thread clears each mark it set once the move is searched, so that no
// other thread puts off a move nobody searches.
TEST(BusyMoves, ASearchLeavesNoMarkBehind) {
    MarkingGuard guard;
    prepareSearch(MIDDLEGAME);
    varno::alphaBeta(T(), 768, true, -128.0f, 128.0f, 6 * varno::ONE_PLY);
    EXPECT_TRUE(noMarkLeft());
}

// With one thread the search is the one it has always been: it neither
// marks nor looks at marks, whatever another search left in the table.
TEST(BusyMoves, OneThreadLooksAtNoMark) {
    MarkingGuard guard;
    const uint64_t plain = oneThreadNodes(false);
    EXPECT_TRUE(noMarkLeft());
    EXPECT_EQ(oneThreadNodes(false), plain);   // the same search again
    const uint64_t amidMarks = oneThreadNodes(true);
    EXPECT_EQ(amidMarks, plain);
    EXPECT_FALSE(varno::busyMovesMarked);
    EXPECT_FALSE(noMarkLeft());   // nobody cleared the other search's marks
}

}  // namespace
