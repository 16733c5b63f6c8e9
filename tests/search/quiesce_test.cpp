// Quiescence search: stand pat, futility, illegal captures, the stack
// reserve and a small hand-worked capture tree.
#include <algorithm>

#include "movegen/movegen.h"
#include "position/position.h"
#include "position/relaxed_atomic.h"
#include "search/alphabeta.h"
#include "search/quiesce.h"
#include "search/search_record.h"
#include "search/threads.h"


#include "search_fixture.h"

using namespace search_test;
using varno::quiesce;

namespace {

// Kings and pawns locked on the same file: no captures for either side.
constexpr const char* QUIET = "4k3/4p3/4P3/8/8/8/8/4K3 w - - 0 1";

TEST(Quiesce, NoCapturesStandsPatOrAlpha) {
    prepareSearch(QUIET);
    const float sp = standPat();
    struct Case { float alpha, beta, expected; };
    const Case cases[] = {
        {-128.0f, 128.0f, sp},             // stand pat inside the window
        {sp + 1.0f, sp + 2.0f, sp + 1.0f},  // below alpha: alpha comes back
        {sp - 2.0f, sp - 1.0f, sp},         // at or above beta: stand pat
        {sp - 2.0f, sp, sp},                // exactly beta still cuts
    };
    for (const Case& c : cases) EXPECT_EQ(quiesce(T(), c.alpha, c.beta), c.expected);
    EXPECT_EQ(varno::mainSearch.qMoves, 0u);
    EXPECT_EQ(varno::mainSearch.qPos, 0u);
}

TEST(Quiesce, CheckedSideWithoutCapturesStandsPat) {
    // Black is in check from the rook on e1 and has no capture.
    prepareSearch("4k3/8/8/8/8/8/8/K3R3 b - - 0 1");
    ASSERT_TRUE(varno::kingAttacked(P(), P()->sideToMove));
    EXPECT_EQ(quiesce(T(), -128.0f, 128.0f), standPat());
}

TEST(Quiesce, WinsHangingQueenByHandWorkedTree) {
    // Rxd5 is White's only capture; afterwards Black has none.
    prepareSearch("6k1/8/8/3q4/8/8/8/3R2K1 w - - 0 1");
    const float sp = standPat();
    const varno::Move capture = findMove("d1d5");
    play(capture);
    const float childStandPat = standPat();
    takeBack();
    const float expected = std::max(sp, -childStandPat);
    EXPECT_GT(-childStandPat, sp + 5.0f);
    EXPECT_EQ(quiesce(T(), -128.0f, 128.0f), expected);
    EXPECT_EQ(varno::mainSearch.qMoves, 1u);
    EXPECT_GE(varno::mainSearch.qPos, 1u);
    // Never below the static value plus the bonus for White.
    EXPECT_GE(quiesce(T(), -128.0f, 128.0f), sp);
}

TEST(Quiesce, CaptureLeavingKingAttackedIsMadeCountedAndIgnored) {
    // The bishop on e2 is pinned by the rook on e8; Bxb5 is its only capture.
    prepareSearch("4r2k/8/8/1n6/8/8/4B3/4K3 w - - 0 1");
    const float sp = standPat();
    EXPECT_EQ(quiesce(T(), -128.0f, 128.0f), sp);
    EXPECT_EQ(varno::mainSearch.qMoves, 1u);
}

TEST(Quiesce, CaptureThatCannotRaiseBestIsNotMade) {
    prepareSearch("6k1/8/8/3p4/8/8/8/3R2K1 w - - 0 1");
    const float sp = standPat();
    // Rxd5 wins a pawn: worth about one pawn, not ten.
    EXPECT_EQ(quiesce(T(), sp + 10.0f, sp + 20.0f), sp + 10.0f);
    EXPECT_EQ(varno::mainSearch.qMoves, 0u);
    EXPECT_EQ(varno::mainSearch.qPos, 1u);
}

TEST(Quiesce, NoCaptureAtTheStackReserve) {
    prepareSearch("6k1/8/8/3q4/8/8/8/3R2K1 w - - 0 1");
    P()->depthLimit = P()->undoTop;
    const float sp = standPat();
    EXPECT_EQ(quiesce(T(), -128.0f, 128.0f), sp);
    EXPECT_EQ(varno::mainSearch.qMoves, 0u);
}

// A stop reaches the capture search itself: with the abort flag raised no
// capture is made, and a node limit ends the capture tree soon after it is
// reached.  The position, which a game can reach, has a capture tree of
// millions of moves from the root.
TEST(Quiesce, AStopOrTheNodeLimitEndsTheCaptureTree) {
    const char* wild = "r3k2r/p1ppqpb1/bn1np3/3PN3/1p2P3/2NrQ1p1/PPPBBPPP/R1K2R2 w - -";
    prepareSearch(wild);
    const uint64_t key = P()->keys.hashKey;
    const varno::UndoEntry* top = P()->undoTop;
    varno::raiseSearchStop();
    quiesce(T(), -128.0f, 128.0f);
    EXPECT_EQ(varno::mainSearch.qMoves, 0u);

    // The limit is tested at every 256th capture made.
    prepareSearch(wild);
    varno::mainSearch.nodeStop = 1000;
    quiesce(T(), -128.0f, 128.0f);
    varno::mainSearch.nodeStop = UINT64_MAX;
    EXPECT_GE(varno::mainSearch.qMoves, 1000u);
    EXPECT_LE(varno::mainSearch.qMoves, 1000u + 256u);
    EXPECT_TRUE(varno::stopRaised());
    EXPECT_EQ(P()->keys.hashKey, key);
    EXPECT_EQ(P()->undoTop, top);
}

TEST(Quiesce, LeavesPositionUnchanged) {
    prepareSearch("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
    const varno::KeySet keys = P()->keys;
    const varno::UndoEntry* top = P()->undoTop;
    quiesce(T(), -128.0f, 128.0f);
    EXPECT_EQ(P()->keys.hashKey, keys.hashKey);
    EXPECT_EQ(P()->undoTop, top);
    EXPECT_EQ(P()->sideToMove, 1);
}

}  // namespace
