// The search with helper threads: the shared table's entry check, searches
// with four threads (results, node counts, stops from another thread) and
// the helpers kept between searches.
#include <chrono>
#include <thread>

#include "book/book_file.h"
#include "movegen/movegen.h"
#include "position/position.h"
#include "position/units.h"
#include "search/iterate.h"
#include "search/multipv.h"
#include "search/search_record.h"
#include "search/thinking.h"
#include "search/threads.h"
#include "search/ttable.h"
#include "search_fixture.h"

using namespace search_test;

namespace {

constexpr const char* MIDDLEGAME =
    "r1bq1rk1/pp4bp/2np4/2p1p1p1/P1N1P3/1P1P1NP1/1BP1QPKP/1R3R2 w - - 0 1";

// Restores the defaults: one thread, plain table entries, no helpers.
struct ThreadsGuard {
    ThreadsGuard() { varno::mainSearch.options = varno::DEFAULT_ROOT_OPTIONS; }
    ~ThreadsGuard() {
        varno::mainSearch.options = varno::DEFAULT_ROOT_OPTIONS;
        varno::hashChecksData = false;
        varno::keepHelpers(1);
    }
};

bool isLegalRootMove(const varno::Move& m) {
    varno::Move list[varno::MAX_MOVES];
    varno::Move* end = varno::generateMoves(P(), list);
    for (varno::Move* g = list; g < end; ++g)
        if (varno::sameMove(*g, m)) return varno::moveKeepsKingSafe(P(), m);
    return false;
}

void prepareRoot(const char* fen, int threads) {
    prepareSearch(fen);
    varno::bookDisabled = true;
    varno::mainSearch.previousBestScore = 0.0f;
    varno::mainSearch.options.threads = threads;
}

// With more than one thread an entry's check is stored XOR-ed with its data:
// an entry put together from two entries of one bucket slot, as a read
// meets it while another thread rewrites the slot, matches neither key,
// while each whole entry matches its own.  With one thread the check is
// stored as it is.
TEST(SharedTable, AHalfRewrittenEntryMatchesNoKey) {
    ThreadsGuard guard;
    prepareSearch(MIDDLEGAME);
    varno::hashNewSearch();
    const uint64_t keyA = P()->keys.hashKey;
    const uint64_t keyB = keyA ^ (uint64_t{0x5A5A1234} << 32);   // the same bucket
    varno::HashEntry a{}, b{};
    a.check = static_cast<uint32_t>(keyA >> 32);
    a.score = 100;
    a.depth = 512;
    a.from = 20;
    a.to = 36;
    a.bound = varno::BOUND_EXACT;
    a.generation = varno::hashGeneration;
    b = a;
    b.check = static_cast<uint32_t>(keyB >> 32);
    b.score = -300;
    b.depth = 1024;
    b.from = 5;
    b.to = 70;
    b.bound = varno::BOUND_LOWER;

    varno::HashEntry* slot = varno::hashEntries() + varno::hashBucket(keyA, P()->sideToMove);
    varno::HashEntry other = *(slot + 1);
    other.generation = 0;   // slot 1 holds nothing of this search
    varno::writeSlot(slot + 1, other);

    varno::hashChecksData = true;
    varno::HashEntry found;
    varno::writeSlot(slot, a);
    ASSERT_EQ(varno::hashFind(keyA, P()->sideToMove, &found), slot);
    EXPECT_EQ(found.score, 100);
    EXPECT_EQ(found.check, a.check);
    EXPECT_NE(std::memcmp(slot, &a, sizeof a), 0);   // the check word is not the plain check
    varno::HashEntry stored[2];
    std::memcpy(&stored[0], slot, sizeof a);
    varno::writeSlot(slot, b);
    std::memcpy(&stored[1], slot, sizeof b);
    ASSERT_EQ(varno::hashFind(keyB, P()->sideToMove, &found), slot);
    EXPECT_EQ(found.depth, 1024);
    // Every mixture of the two entries' words: the first word of one, the
    // others from either.
    for (int mix = 1; mix < 7; ++mix) {
        uint32_t words[3];
        for (int w = 0; w < 3; ++w)
            std::memcpy(&words[w], reinterpret_cast<const char*>(&stored[(mix >> w) & 1]) + 4 * w, 4);
        std::memcpy(slot, words, sizeof words);
        EXPECT_EQ(varno::hashFind(keyA, P()->sideToMove, &found), nullptr) << mix;
        EXPECT_EQ(varno::hashFind(keyB, P()->sideToMove, &found), nullptr) << mix;
    }

    varno::hashChecksData = false;
    varno::writeSlot(slot, a);
    EXPECT_EQ(std::memcmp(slot, &a, sizeof a), 0);
    EXPECT_EQ(varno::hashFind(keyA, P()->sideToMove, &found), slot);
}

// Four threads to a fixed depth: a legal move, a score, every iteration
// done, and the nodes of the thinking lines those of all threads.  Run
// again, the helpers that wait between searches take up the next one.
TEST(FourThreads, SearchToADepthAndAgain) {
    ThreadsGuard guard;
    for (int round = 0; round < 3; ++round) {
        prepareRoot(MIDDLEGAME, 4);
        varno::iterate(7 * varno::ONE_PLY);
        EXPECT_TRUE(isLegalRootMove(varno::mainSearch.bestMove)) << round;
        EXPECT_EQ(varno::reportedDepth(&varno::mainSearch), 8 * varno::ONE_PLY - 1) << round;   // all done
        EXPECT_FALSE(varno::isMateScore(varno::mainSearch.bestScore)) << round;
        EXPECT_EQ(varno::searchHelpers(), 3);
        EXPECT_GT(varno::searchNodes(), varno::mainSearch.moves + varno::mainSearch.qMoves) << round;
    }
    // Fewer threads: the helpers beyond them end.
    varno::keepHelpers(2);
    prepareRoot(MIDDLEGAME, 2);
    varno::iterate(5 * varno::ONE_PLY);
    EXPECT_TRUE(isLegalRootMove(varno::mainSearch.bestMove));
    EXPECT_EQ(varno::searchHelpers(), 1);
    // One thread: no helper searches, and the nodes are the main search's.
    prepareRoot(MIDDLEGAME, 1);
    varno::iterate(6 * varno::ONE_PLY);
    EXPECT_EQ(varno::searchHelpers(), 0);
    EXPECT_EQ(varno::searchNodes(), varno::mainSearch.moves + varno::mainSearch.qMoves);
    EXPECT_TRUE(isLegalRootMove(varno::mainSearch.bestMove));
}

// Every search takes its helpers up again: after a second search with two
// threads, the helper has searched nodes of its own in that search too.
TEST(TwoThreads, TheHelperSearchesInEverySearch) {
    ThreadsGuard guard;
    for (int round = 0; round < 2; ++round) {
        prepareRoot(MIDDLEGAME, 2);
        varno::iterate(8 * varno::ONE_PLY);
    }
    ASSERT_EQ(varno::searchHelpers(), 1);
    for (int i = 0; i < varno::searchHelpers(); i++) EXPECT_GT(varno::helperNodes(i), 0u) << i;
}

// A stop from another thread ends the main search and its helpers: iterate
// returns with a legal move, and the next search starts clean.
TEST(FourThreads, AStopFromAnotherThreadEndsThemAll) {
    ThreadsGuard guard;
    prepareRoot(MIDDLEGAME, 4);
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        varno::raiseSearchStop();
    });
    varno::iterate(64 * varno::ONE_PLY);
    stopper.join();
    EXPECT_TRUE(isLegalRootMove(varno::mainSearch.bestMove));
    EXPECT_LT(varno::reportedDepth(&varno::mainSearch), 64 * varno::ONE_PLY);
    prepareRoot(MIDDLEGAME, 4);
    varno::iterate(4 * varno::ONE_PLY);
    EXPECT_EQ(varno::reportedDepth(&varno::mainSearch), 5 * varno::ONE_PLY - 1);
    EXPECT_TRUE(isLegalRootMove(varno::mainSearch.bestMove));
}

// Mates and positions without a move.  A mate in more than one may come
// out with a longer distance than one thread finds: the root searches its
// first move with the window up to MATE_BOUND, so a mate score there is a
// lower bound, and a helper's table entry can supply a longer mate's bound.
TEST(FourThreads, MatesAndNoLegalMove) {
    ThreadsGuard guard;
    prepareRoot("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 4);   // Ra8 mates
    varno::iterate(16384);
    EXPECT_EQ(coordinate(varno::mainSearch.bestMove), "a1a8");
    EXPECT_EQ(varno::mainSearch.bestScore, varno::MATE_SCORE);
    prepareRoot("2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", 4);   // in two
    varno::iterate(16384);
    EXPECT_TRUE(isLegalRootMove(varno::mainSearch.bestMove));
    EXPECT_GT(varno::mainSearch.bestScore, varno::MATE_BOUND);
    prepareRoot("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", 4);   // checkmated
    varno::iterate(16384);
    EXPECT_TRUE(varno::isNoMove(varno::mainSearch.bestMove));
}

// The best-thread choice: a helper's result is played only when more than
// one thread searched with one line and the helper searched a depth
// through that the main search did not; with one thread never.
TEST(BestThread, AHelperResultIsTakenOnlyWhenDeeperWithSeveralThreads) {
    varno::Move move{};
    move.from = 4 * 0x14;
    move.to = 4 * 0x34;
    struct Case {
        int threads, lines, mainDepth, helperDepth;
        bool withMove, taken;
    };
    constexpr int PLY = varno::ONE_PLY;
    const Case cases[] = {
        {1, 1, 5 * PLY, 9 * PLY, true, false},    // one thread: never
        {2, 1, 5 * PLY, 6 * PLY, true, true},
        {8, 1, 5 * PLY, 9 * PLY, true, true},
        {4, 1, 6 * PLY, 6 * PLY, true, false},    // not deeper
        {4, 1, 7 * PLY, 6 * PLY, true, false},
        {4, 3, 5 * PLY, 9 * PLY, true, false},    // several lines: the main search's
        {4, 1, 5 * PLY, 9 * PLY, false, false},   // no move
        {4, 1, 0, 0, false, false},               // no helper result
    };
    for (const Case& c : cases) {
        const varno::HelperResult r{c.helperDepth, c.withMove ? move : varno::Move{}, 0.5f};
        EXPECT_EQ(varno::preferHelperResult(c.threads, c.lines, c.mainDepth, r), c.taken)
            << c.threads << " " << c.lines << " " << c.mainDepth << " " << c.helperDepth;
    }
}

// The depth a helper searches next: past the depths some thread has
// completed, and past those that half the threads or more already search,
// but never beyond the maximal depth while one is left.  (After
// beginSearch the search counts one thread, so one searcher is half.)
TEST(HelperDepth, SkipsCompletedAndCrowdedDepths) {
    ThreadsGuard guard;
    constexpr int PLY = varno::ONE_PLY;
    varno::beginSearch(varno::DEFAULT_ROOT_OPTIONS);
    EXPECT_EQ(varno::nextHelperDepth(3 * PLY, 9 * PLY), 3 * PLY);
    varno::enterIteration(3 * PLY);
    EXPECT_EQ(varno::nextHelperDepth(3 * PLY, 9 * PLY), 4 * PLY);
    varno::enterIteration(4 * PLY);
    EXPECT_EQ(varno::nextHelperDepth(3 * PLY, 9 * PLY), 5 * PLY);
    varno::leaveIteration(3 * PLY);
    EXPECT_EQ(varno::nextHelperDepth(3 * PLY, 9 * PLY), 3 * PLY);
    varno::iterationCompleted(5 * PLY);
    EXPECT_TRUE(varno::depthCompleted(5 * PLY));
    EXPECT_FALSE(varno::depthCompleted(6 * PLY));
    EXPECT_EQ(varno::nextHelperDepth(3 * PLY, 9 * PLY), 6 * PLY);
    varno::enterIteration(9 * PLY);
    EXPECT_EQ(varno::nextHelperDepth(9 * PLY, 9 * PLY), 9 * PLY);   // the last depth is searched all the same
    varno::iterationCompleted(9 * PLY);
    EXPECT_GT(varno::nextHelperDepth(6 * PLY, 9 * PLY), 9 * PLY);   // nothing left
    varno::leaveIteration(9 * PLY);
    varno::leaveIteration(4 * PLY);
    varno::beginSearch(varno::DEFAULT_ROOT_OPTIONS);
    EXPECT_FALSE(varno::depthCompleted(PLY));
    EXPECT_EQ(varno::nextHelperDepth(4 * PLY, 9 * PLY), 4 * PLY);
}

// A helper goes on with an iteration that another thread has searched
// through already: its root loop at a depth marked completed still
// searches every root move, and so finds the queen capture put last in its
// list.
TEST(HelperIteration, GoesOnPastADepthAnotherThreadCompleted) {
    ThreadsGuard guard;
    prepareRoot("4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1", 2);
    varno::Move list[varno::MAX_MOVES];
    varno::Move* end = varno::generateMoves(P(), list);
    const varno::Move capture = findMove("d1d5");
    for (varno::Move* m = list; m < end; ++m)
        if (varno::sameMove(*m, capture)) std::swap(*m, end[-1]);
    ASSERT_FALSE(varno::sameMove(list[0], capture));
    varno::SearchRecord helper{};
    helper.pos = P();
    helper.options = varno::DEFAULT_ROOT_OPTIONS;
    helper.nodeStop = UINT64_MAX;
    helper.caches = varno::gameCaches;
    helper.depth = 2 * varno::ONE_PLY;
    varno::iterationCompleted(helper.depth);
    varno::searchRoot(&helper, list, end);
    EXPECT_EQ(coordinate(helper.bestMove), "d1d5");
    EXPECT_EQ(coordinate(list[0]), "d1d5");
}

// A search to a fixed depth with several threads ends done, not stopped,
// whichever thread completes the depth first, and reports that depth.
TEST(FourThreads, AFixedDepthEndsDoneWhicheverThreadGetsThere) {
    ThreadsGuard guard;
    for (int round = 0; round < 3; ++round) {
        prepareRoot(MIDDLEGAME, 4);
        varno::iterate(8 * varno::ONE_PLY);
        EXPECT_FALSE(varno::mainSearch.stopped) << round;
        EXPECT_TRUE(varno::mainSearch.depthDone) << round;
        EXPECT_EQ(varno::mainSearch.completedDepth, 8 * varno::ONE_PLY) << round;
        EXPECT_TRUE(isLegalRootMove(varno::mainSearch.bestMove)) << round;
    }
}

}  // namespace
