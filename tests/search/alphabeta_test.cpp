// Alpha-beta search: draws found before the table, mate and stalemate
// entries, table cutoffs, preCut, the mate-distance adjustment, the
// extension arithmetic, the null move's verification, the check extension
// and its take-back, and abort handling.
#include "movegen/movegen.h"
#include "position/position.h"
#include "position/relaxed_atomic.h"
#include "search/alphabeta.h"
#include "search/search_record.h"
#include "search/threads.h"
#include "search/timeman.h"
#include "search/ttable.h"
#include "search_fixture.h"

using namespace search_test;
using varno::alphaBeta;
using varno::HashEntry;

namespace {

// White is a queen up; any real search gives White far more than 0.
constexpr const char* WHITE_WINS = "4k3/8/8/8/8/8/3Q4/4K3 w - - 0 1";
constexpr const char* MATE_IN_ONE = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
constexpr const char* CHECKMATED = "R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1";
constexpr const char* STALEMATED = "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1";

float search(int depth, float alpha = -128.0f, float beta = 128.0f) {
    return alphaBeta(T(), 768, true, alpha, beta, depth);
}

TEST(AlphaBeta, RepetitionIsDrawnBeforeTheTable) {
    prepareSearch(WHITE_WINS);
    EXPECT_GT(search(512), 5.0f);
    // An exact deep entry would decide the node, but the repetition comes first.
    varno::hashStore(P(), 4096, 7.0f, -128.0f, 128.0f, varno::Move{}, false);
    ASSERT_EQ(search(512), 7.0f);
    ASSERT_FALSE(varno::repetitionAdd(P()));
    EXPECT_EQ(search(512), 0.0f);
    varno::repetitionRemove(P());
}

TEST(AlphaBeta, FiftyMoveRuleDraws) {
    for (int clock : {0, 100, 130}) {
        prepareSearch(WHITE_WINS);
        P()->halfmoveClock = clock;
        const float v = search(512);
        if (clock < 100) {
            EXPECT_GT(v, 5.0f);
        } else {
            EXPECT_EQ(v, 0.0f) << clock;
        }
    }
}

TEST(AlphaBeta, BareKingsDrawButKingAndPawnIsSearched) {
    prepareSearch("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(search(1024), 0.0f);
    EXPECT_EQ(varno::mainSearch.moves, 0u);
    prepareSearch("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    EXPECT_GT(search(1024), 0.0f);
    EXPECT_GT(varno::mainSearch.moves, 0u);
}

TEST(AlphaBeta, NoLegalMoveStoresAnAnyDepthExactEntry) {
    struct Case { const char* fen; float value; int16_t stored; };
    const Case cases[] = {{CHECKMATED, -512.0f, -32768}, {STALEMATED, 0.0f, 0}};
    for (const Case& c : cases) {
        prepareSearch(c.fen);
        EXPECT_EQ(search(512), c.value) << c.fen;
        const HashEntry* e = varno::hashProbe(P());
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->score, c.stored);
        EXPECT_EQ(e->anyDepth, 1);
        EXPECT_EQ(e->bound, varno::BOUND_EXACT);
        EXPECT_EQ(e->from | e->to, 0);
        // Valid at any depth: a deeper search returns it straight away.
        const uint64_t before = varno::mainSearch.moves;
        EXPECT_EQ(search(4096), c.value);
        EXPECT_EQ(varno::mainSearch.moves, before);
    }
}

TEST(AlphaBeta, MateInOneIsWorth511AndStoresTheMove) {
    prepareSearch(MATE_IN_ONE);
    EXPECT_EQ(search(512), 511.0f);
    const HashEntry* e = varno::hashProbe(P());
    ASSERT_NE(e, nullptr);
    const varno::Move mate = findMove("a1a8");
    EXPECT_EQ(e->from * 4, mate.from);
    EXPECT_EQ(e->to * 4, mate.to);
    EXPECT_EQ(e->score, 511 * 64);
}

TEST(AlphaBeta, TableBoundsDecideOrNot) {
    prepareSearch(WHITE_WINS);
    // Upper bound -3.0 stored at depth 2048.
    varno::hashStore(P(), 2048, -3.0f, -3.0f, 1.0f, varno::Move{}, false);
    ASSERT_EQ(varno::hashProbe(P())->bound, varno::BOUND_UPPER);
    EXPECT_EQ(search(1024, -2.0f, 2.0f), -3.0f);       // s <= alpha
    EXPECT_EQ(varno::mainSearch.moves, 0u);
    EXPECT_GT(search(512, -4.0f, 128.0f), 5.0f);       // inside the window: searched
    prepareSearch(WHITE_WINS);
    varno::hashStore(P(), 2048, 3.0f, -1.0f, 3.0f, varno::Move{}, false);
    ASSERT_EQ(varno::hashProbe(P())->bound, varno::BOUND_LOWER);
    EXPECT_EQ(search(1024, -2.0f, 2.0f), 3.0f);        // s >= beta
    EXPECT_EQ(varno::mainSearch.moves, 0u);
    // Too shallow for the asked depth: searched.
    EXPECT_GT(search(2304, -2.0f, 2.0f), 3.0f);
}

TEST(AlphaBeta, CutoffAboveMateBoundLosesOne) {
    prepareSearch(WHITE_WINS);
    // Every child claims to be lost by 300 (exact): the first move cuts off.
    varno::Move list[varno::MAX_MOVES];
    varno::Move* end = varno::generateMoves(P(), list);
    for (varno::Move* m = list; m < end; ++m) {
        play(*m);
        varno::hashStore(P(), 16384, -300.0f, -512.0f, 512.0f, varno::Move{}, false);
        takeBack();
    }
    EXPECT_EQ(search(512), 299.0f);
    const HashEntry* e = varno::hashProbe(P());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->score, 299 * 64);
    EXPECT_EQ(e->bound, varno::BOUND_LOWER);
    EXPECT_EQ(varno::mainSearch.moves, 1u);
}

TEST(AlphaBeta, PreCutRefutesBeforeAnyMoveIsMade) {
    prepareSearch("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
    const varno::Move m = findMove("d2d3");
    play(m);
    // The child after d3: an upper bound of -3.0 at depth 768.
    varno::hashStore(P(), 768, -3.0f, -3.0f, 2.5f, varno::Move{}, false);
    ASSERT_EQ(varno::hashProbe(P())->bound, varno::BOUND_UPPER);
    takeBack();
    // No null move (reduction 0), so nothing at all is made before preCut.
    EXPECT_EQ(alphaBeta(T(), 0, true, -2.5f, 2.5f, 1024), 3.0f);
    EXPECT_EQ(varno::mainSearch.moves + varno::mainSearch.qMoves, 0u);
    const HashEntry* e = varno::hashProbe(P());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->bound, varno::BOUND_LOWER);
    EXPECT_EQ(e->score, 3 * 64);
    EXPECT_EQ(e->from * 4, m.from);
    EXPECT_EQ(e->to * 4, m.to);
}

TEST(AlphaBeta, PreCutNeedsValueAtLeastBetaAndEnoughDepth) {
    const char* fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
    struct Case { int childDepth; float childScore; int nodeDepth; };
    // Below beta, or stored too shallow for the node: no preCut.
    const Case cases[] = {{768, -2.0f, 1024}, {512, -3.0f, 1024}};
    for (const Case& c : cases) {
        prepareSearch(fen);
        play(findMove("d2d3"));
        varno::hashStore(P(), c.childDepth, c.childScore, c.childScore, 2.5f, varno::Move{}, false);
        takeBack();
        alphaBeta(T(), 0, true, -2.5f, 2.5f, c.nodeDepth);
        EXPECT_GT(varno::mainSearch.moves, 0u) << c.childDepth << " " << c.childScore;
    }
}

TEST(AlphaBeta, AbortStoresNothing) {
    prepareSearch("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
    varno::raiseSearchStop();
    search(1536);
    const HashEntry* entries = varno::hashEntries();
    uint64_t written = 0;
    for (uint64_t i = 0; i < varno::hashTable.entryCount; ++i) written += entries[i].empty == 0;
    EXPECT_EQ(written, 0u);
}

// Once stopped, a node searches nothing more: not its null move, not its
// internal deepening, not its first move.  A helper deep in an iteration
// when the stop came would otherwise unwind through whole subtrees, and
// with a queen against a bare king that took longer than the clock had.
TEST(AlphaBeta, StoppedNodeMakesNoMove) {
    const char* fens[] = {"r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
                          "8/2k3K1/P7/1P6/2P5/4Q3/8/8 w - - 1 72"};
    for (const char* fen : fens) {
        prepareSearch(fen);
        varno::raiseSearchStop();
        EXPECT_EQ(search(8 * 256), 0.0f) << fen;
        EXPECT_EQ(varno::mainSearch.moves + varno::mainSearch.qMoves, 0u) << fen;
    }
}

TEST(AlphaBeta, HardTimeLimitAbortsAndReturnsZero) {
    prepareSearch(WHITE_WINS);
    varno::searchStartTime = varno::clockMicros();
    varno::hardTimeLimit = -3000000;       // deadline a second before the start
    // The clock is read at the first or the second node.
    search(512);
    EXPECT_TRUE(varno::stopRaised());
    varno::hardTimeLimit = 0;
}

TEST(AlphaBeta, ExtensionArithmetic) {
    varno::Move check{}, quiet{};
    check.checks = 1;
    struct Case { const varno::Move* m; int depth, count, ext; };
    const Case cases[] = {
        {&check, 256, 30, 256},  {&check, 1280, 30, 256}, {&check, 2560, 30, 128},
        {&check, 3072, 30, 106}, {&check, 3072, 10, 128}, {&check, 512, 10, 256},
        {&quiet, 2048, 10, 128}, {&quiet, 2048, 11, 0},   {&quiet, 512, 1, 128},
    };
    for (const Case& c : cases)
        EXPECT_EQ(varno::moveExtension(*c.m, c.depth, c.count), c.ext)
            << c.depth << " " << c.count;
}

TEST(AlphaBeta, NullMoveMaterialOfTheSideToMove) {
    struct Case { const char* fen; int material; };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 10},             // a lone rook: no null move
        {"4k3/8/8/8/8/8/P7/R3K3 w - - 0 1", 11},            // rook and pawn: null move
        {"4k3/8/8/8/8/8/PPPP4/1N2K3 w - - 0 1", 10},        // knight and four pawns
        {"rq2k3/8/8/8/8/8/PPPP4/1N2K3 b - - 0 1", 28},      // Black's rook and queen
        {"4k3/8/8/8/8/8/8/2B1KQ2 w - - 0 1", 24},
    };
    for (const Case& c : cases) {
        prepareSearch(c.fen);
        EXPECT_EQ(varno::nullMoveMaterial(P()), c.material) << c.fen;
    }
}

// Black to move is in zugzwang: every move is a king move that gives up
// e5 to Kd5xe5, while passing would keep it.  Black's walled-in rook and
// bishop give it the material for a null move, and the null move fails
// high; the verification search, one ply shallower, sees the pawn go.
TEST(AlphaBeta, NullMoveVerificationFindsTheZugzwang) {
    constexpr const char* ZUGZWANG = "rb6/p1p5/P1P5/3Kp3/4Pk2/8/8/8 b - - 0 1";
    constexpr int depth = 512;
    // The value without a null move at the node: the pawn is lost.
    prepareSearch(ZUGZWANG);
    const float value = alphaBeta(T(), 0, true, -128.0f, 128.0f, depth);
    EXPECT_LT(value, standPat() - 0.5f);
    const float alpha = value - 1.0f, beta = value + 0.5f;
    prepareSearch(ZUGZWANG);
    EXPECT_EQ(alphaBeta(T(), 768, true, alpha, beta, depth), value);
    // Unverified, the null move's fail-high is taken as the node's value.
    prepareSearch(ZUGZWANG);
    EXPECT_GE(alphaBeta(T(), 768, false, alpha, beta, depth), beta);
}

// In check a node is extended by a ply, unless the checking move got the
// checking-move extension already; when a shallow search finds nothing
// above alpha, the ply is taken back (so after a checking move the node is
// searched a ply shallower than asked).  The depth of the node's table
// entry shows how deep it searched.
TEST(AlphaBeta, InCheckExtensionIsTakenBackWithoutAThreat) {
    // White (a rook for a bishop up) is in check from b4: only king moves.
    constexpr const char* CHECKED = "4k3/8/8/8/1b6/8/8/4K2R w - - 0 1";
    // The same check given by Bd6-b4+ in the search.
    constexpr const char* BEFORE_CHECK = "4k3/8/3b4/8/8/8/8/4K2R b - - 0 1";
    struct Case { bool afterCheckingMove; int depth; float alpha; int stored; };
    const Case cases[] = {
        {false, 1024, -128.0f, 1280},   // a value above alpha: extended
        {false, 1024, 20.0f, 1024},     // nothing above alpha: taken back
        {false, 256, 20.0f, 256},
        {true, 1024, -128.0f, 1024},    // no extension after a checking move
        {true, 1024, 20.0f, 768},       // nothing above alpha: a ply shallower
        {true, 256, 20.0f, 256},        // but never down to 0
    };
    for (const Case& c : cases) {
        if (c.afterCheckingMove) {
            prepareSearch(BEFORE_CHECK);
            P()->sideToMove = -P()->sideToMove;
            varno::updateCheckMap(P());      // Black's checking squares
            P()->sideToMove = -P()->sideToMove;
            const varno::Move check = findMove("d6b4");
            ASSERT_EQ(check.checks, 1);
            play(check);
        } else {
            prepareSearch(CHECKED);
        }
        ASSERT_TRUE(varno::kingAttacked(P(), P()->sideToMove));
        alphaBeta(T(), 768, true, c.alpha, 128.0f, c.depth);
        const HashEntry* e = varno::hashProbe(P());
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->depth, c.stored)
            << c.afterCheckingMove << " " << c.depth << " " << c.alpha;
    }
}

TEST(AlphaBeta, HorizonMovesBelowBestAreValuedWithoutBeingMade) {
    // At depth 256 every move is a horizon move.  Rxd5 (sorted first) wins
    // the queen; no other move's estimate comes near, so none is made.
    prepareSearch("6k1/8/8/3q4/8/8/8/3R2K1 w - - 0 1");
    varno::Move list[varno::MAX_MOVES];
    ASSERT_GT(varno::generateMoves(P(), list) - list, 10);
    EXPECT_GT(search(256), 3.0f);
    EXPECT_EQ(varno::mainSearch.moves, 1u);
}

TEST(AlphaBeta, LeavesPositionAndRepetitionTableUnchanged) {
    prepareSearch("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
    const varno::Position before = *P();
    search(2048);
    EXPECT_EQ(P()->keys.hashKey, before.keys.hashKey);
    EXPECT_EQ(P()->undoTop, before.undoTop);
    EXPECT_EQ(P()->sideToMove, before.sideToMove);
    EXPECT_EQ(std::memcmp(P()->board, before.board, sizeof before.board), 0);
    EXPECT_EQ(std::memcmp(&P()->repetition, &before.repetition, sizeof before.repetition), 0);
}

}  // namespace
