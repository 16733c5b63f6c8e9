// Iterative deepening: mates and their scores, positions without a search,
// the end conditions of the iterations, test-suite bookkeeping, time limits
// and an abort from another thread.
#include <chrono>
#include <thread>

#include "book/book_file.h"
#include "eval/eval.h"
#include "front/test_suite.h"
#include "position/position.h"
#include "position/relaxed_atomic.h"
#include "position/units.h"
#include "search/iterate.h"
#include "search/newgame.h"
#include "search/search_record.h"
#include "search/thinking.h"
#include "search/threads.h"
#include "search/timeman.h"
#include "search_fixture.h"

using namespace search_test;
using varno::iterate;

namespace {

constexpr int FULL_DEPTH = 16384;

void prepareRoot(const char* fen) {
    prepareSearch(fen);
    varno::bookDisabled = true;
    varno::mainSearch.previousBestScore = 0.0f;
}

// One of the moves of the game position, in coordinate notation.
bool isGameMove(const std::string& text) {
    for (varno::Move* m = varno::rootMoves; m < varno::rootMovesEnd; ++m)
        if (coordinate(*m) == text) return true;
    return false;
}

std::string captureIterate(int maxDepth) {
    varno::postEnabled = true;
    testing::internal::CaptureStdout();
    iterate(maxDepth);
    std::string out = testing::internal::GetCapturedStdout();
    varno::postEnabled = false;
    return out;
}

int lineCount(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

std::string lastLine(const std::string& text) {
    if (text.size() < 2) return text;
    const size_t start = text.rfind('\n', text.size() - 2);
    return start == std::string::npos ? text : text.substr(start + 1);
}

struct MateCase { const char* fen; const char* move; float score; };

class Mates : public testing::TestWithParam<MateCase> {};

TEST_P(Mates, FoundWithTheMateDistanceScore) {
    const MateCase& c = GetParam();
    prepareRoot(c.fen);
    iterate(FULL_DEPTH);
    EXPECT_EQ(coordinate(varno::mainSearch.bestMove), c.move);
    EXPECT_EQ(varno::mainSearch.bestScore, c.score);
    EXPECT_FALSE(varno::mainSearch.stopped);
}

INSTANTIATE_TEST_SUITE_P(
    Iterate, Mates,
    testing::Values(MateCase{"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", 512.0f},
                    MateCase{"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1",
                             "g3g6", 511.0f},
                    MateCase{"5k2/6pp/p1qN4/1p1p4/3P4/2PKP2Q/PP3r2/3R4 b - - 0 1", "c6c4",
                             511.0f},
                    MateCase{"r3q1kr/ppp5/3p2pQ/8/3PP1b1/5R2/PPP3P1/5RK1 w - - 0 1", "f3f8",
                             510.0f},
                    MateCase{"k4r2/1R4pb/1pQp1n1p/3P4/5p1P/3P2P1/r1q1R2K/8 w - - 0 1", "b7b6",
                             510.0f}));

TEST(Iterate, MateInOneStopsAfterTheFirstIteration) {
    prepareRoot("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    iterate(FULL_DEPTH);
    EXPECT_EQ(varno::reportedDepth(&varno::mainSearch), 512);
}

TEST(Iterate, NoLegalMoveLeavesNoBestMove) {
    for (const char* fen : {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"}) {
        prepareRoot(fen);
        varno::mainSearch.bestMove = findMove(fen[0] == 'R' ? "g8h8" : "h8h7");  // stale, illegal
        varno::beginSearch(varno::DEFAULT_ROOT_OPTIONS);
        iterate(FULL_DEPTH);
        EXPECT_TRUE(varno::isNoMove(varno::mainSearch.bestMove)) << fen;
        EXPECT_EQ(varno::mainSearch.bestScore, -512.0f);
        EXPECT_EQ(varno::mainSearch.rootMoveCount, 0);
    }
}

TEST(Iterate, SingleLegalMoveStopsAtDepthTwo) {
    prepareRoot("k7/7p/1Q6/7P/8/8/8/6K1 b - - 0 1");
    const std::string out = captureIterate(FULL_DEPTH);
    EXPECT_EQ(coordinate(varno::mainSearch.bestMove), "h7h6");
    EXPECT_EQ(varno::reportedDepth(&varno::mainSearch), 512);
    EXPECT_EQ(varno::mainSearch.rootMoveCount, 1);
    EXPECT_EQ(lastLine(out).substr(0, 3), " 2 ");
}

TEST(Iterate, DepthBelowTwoPliesPrintsOneLineAndSearchesNothing) {
    prepareRoot(varno::START_FEN);
    const std::string out = captureIterate(511);
    EXPECT_EQ(lineCount(out), 1) << out;
    EXPECT_EQ(out.substr(0, 3), " 1 ");
    EXPECT_TRUE(varno::isNoMove(varno::mainSearch.bestMove));
    EXPECT_EQ(varno::reportedDepth(&varno::mainSearch), 511);
    EXPECT_EQ(varno::mainSearch.moves + varno::mainSearch.qMoves, 0u);
}

TEST(Iterate, IllegalPositionIsRefusedSilently) {
    // White could take the king (the game's set-up refuses such a text).
    prepareRoot("4k3/4R3/8/8/8/8/8/4K3 w - - 0 1");
    const std::string out = captureIterate(FULL_DEPTH);
    EXPECT_EQ(out, "");
    EXPECT_TRUE(varno::isNoMove(varno::mainSearch.bestMove));
}

TEST(Iterate, BookMoveIsPlayedWithoutSearchAndWithoutStaleCheckFlag) {
    prepareRoot(varno::START_FEN);
    // A one-entry book holding the position after 1. e4 (key XOR the mover).
    play(findMove("e2e4"));
    const uint64_t key = P()->keys.hashKey ^ 1u;
    takeBack();
    varno::BookEntry entry{static_cast<uint32_t>(key), static_cast<uint32_t>(key >> 32), 0.3f, 0};
    varno::BookEntry* const savedBook = varno::book;
    const int64_t savedCount = varno::bookCount;
    varno::book = &entry;
    varno::bookCount = 1;
    varno::bookDisabled = false;
    // As in a fresh engine: maps and stamps all 0, so every map entry matches.
    P()->whiteCheckStamp = P()->blackCheckStamp = 0;
    const std::string out = captureIterate(FULL_DEPTH);
    varno::book = savedBook;
    varno::bookCount = savedCount;
    varno::bookDisabled = true;
    EXPECT_EQ(coordinate(varno::mainSearch.bestMove), "e2e4");
    EXPECT_EQ(varno::mainSearch.bestMove.checks, 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(varno::mainSearch.moves + varno::mainSearch.qMoves, 0u);
}

TEST(Iterate, MaximumDepthEndsOneBelowTheNextIteration) {
    prepareRoot(varno::START_FEN);
    const std::string out = captureIterate(1024);
    EXPECT_EQ(varno::reportedDepth(&varno::mainSearch), 1279);
    EXPECT_EQ(lastLine(out).substr(0, 3), " 4 ");
    EXPECT_FALSE(varno::isNoMove(varno::mainSearch.bestMove));
    EXPECT_EQ(varno::mainSearch.rootMoveCount, 20);
    // Every line is a thinking line: depths 2, 3 and 4 only.
    for (size_t at = 0; at < out.size(); at = out.find('\n', at) + 1) {
        const std::string depth = out.substr(at, 2);
        EXPECT_TRUE(depth == " 2" || depth == " 3" || depth == " 4") << out;
    }
}

TEST(Iterate, FixedDepthSearchIsDeterministicWhateverTheMapsHeld) {
    const char* fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
    uint64_t nodes[2], positions[2];
    std::string best[2];
    float score[2];
    varno_test::initEngineOnce();   // the caches exist before they are wiped
    for (int run = 0; run < 2; ++run) {
        // The evaluation caches keep what earlier searches left (their pawn
        // entries do not key the king squares): start both runs cold, as a
        // fresh engine does.
        for (varno::TableDescriptor* t : {&varno::pawnCacheTable, &varno::whitePieceCacheTable,
                                          &varno::blackPieceCacheTable})
            std::memset(t->storage, 0, t->byteSize);
        prepareRoot(fen);
        // The second run starts with marks an earlier search could have
        // left: every map entry holds 3, the first stamp a search uses.
        if (run == 1)
            for (auto& map : P()->checkStamps)
                for (int32_t& entry : map) entry = 3;
        iterate(1536);
        nodes[run] = varno::mainSearch.moves + varno::mainSearch.qMoves;
        positions[run] = varno::mainSearch.Pos + varno::mainSearch.qPos;
        best[run] = coordinate(varno::mainSearch.bestMove);
        score[run] = varno::mainSearch.bestScore;
    }
    EXPECT_GT(nodes[0], 1000u);
    EXPECT_EQ(nodes[0], nodes[1]);
    EXPECT_EQ(positions[0], positions[1]);
    EXPECT_EQ(best[0], best[1]);
    EXPECT_EQ(score[0], score[1]);
}

TEST(Iterate, TestSuiteRecordsWhenTheExpectedMoveBecameBest) {
    prepareRoot("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    varno::mainSearch.onBestMove = varno::recordSolution;
    varno::solutionTime = 0;
    varno::expectedMove = findMove("a1a8");
    varno::hardTimeLimit = 100000000;
    varno::softTimeLimit = 100000000;
    iterate(FULL_DEPTH);
    EXPECT_GT(varno::solutionTime, 0);
    EXPECT_GT(varno::solutionNodes, 0);

    prepareRoot("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    varno::mainSearch.onBestMove = varno::recordSolution;
    varno::solutionTime = 0;
    varno::expectedMove = findMove("a1a2");
    varno::hardTimeLimit = 100000000;
    iterate(FULL_DEPTH);
    EXPECT_EQ(varno::solutionTime, 0);
    EXPECT_EQ(varno::solutionNodes, 0);
    varno::expectedMove = varno::Move{};
    varno::hardTimeLimit = varno::softTimeLimit = 0;
}

TEST(Iterate, SoftLimitStopsAfterTheSecondRootMove) {
    prepareRoot(varno::START_FEN);
    varno::mainSearch.previousBestScore = -1000.0f;      // the score cannot have fallen
    varno::softTimeLimit = -2000000;          // due at the start of the search
    iterate(FULL_DEPTH);
    EXPECT_TRUE(varno::mainSearch.stopped);
    EXPECT_EQ(varno::reportedDepth(&varno::mainSearch), 512);
    EXPECT_FALSE(varno::isNoMove(varno::mainSearch.bestMove));
    varno::softTimeLimit = 0;
}

TEST(Iterate, SoftLimitIsIgnoredWhileTheScoreFalls) {
    prepareRoot(varno::START_FEN);
    // Every score of the first iteration counts as fallen.  (The second
    // iteration compares with the first one's score.)
    varno::mainSearch.previousBestScore = 1000.0f;
    varno::softTimeLimit = -2000000;
    iterate(512);
    EXPECT_FALSE(varno::mainSearch.stopped);
    EXPECT_EQ(varno::reportedDepth(&varno::mainSearch), 767);
    varno::softTimeLimit = 0;
}

TEST(Iterate, HardLimitStopsTheSearchWithAMove) {
    prepareRoot(varno::START_FEN);
    varno::hardTimeLimit = -1800000;          // 0.2 s after the start
    iterate(FULL_DEPTH);
    EXPECT_TRUE(varno::mainSearch.stopped);
    EXPECT_FALSE(varno::isNoMove(varno::mainSearch.bestMove));
    EXPECT_LT(varno::reportedDepth(&varno::mainSearch), FULL_DEPTH);
    // Stopped inside an iteration: the score is a real one, never -512.
    EXPECT_GT(varno::mainSearch.bestScore, -128.0f);
    varno::hardTimeLimit = 0;
}

TEST(Iterate, StopBeforeAnyRootMoveReturnsStillPlaysALegalMove) {
    // Black to move and in no danger; the hard limit is long past when the
    // search starts, so no root move's search comes back.
    prepareRoot("rnbqkbnr/ppp1pppp/8/8/4p3/2N2N2/PPPP1PPP/R1BQKB1R b KQkq - 1 3");
    varno::hardTimeLimit = -1000000000;
    iterate(FULL_DEPTH);
    EXPECT_TRUE(varno::mainSearch.stopped);
    const std::string best = coordinate(varno::mainSearch.bestMove);
    EXPECT_TRUE(isGameMove(best)) << best;
    EXPECT_GT(varno::mainSearch.bestScore, -128.0f);
    varno::hardTimeLimit = 0;
}

// The stand-in is the first legal move in the root search's order: the
// pinned knight's capture of the queen comes first and is passed over, and
// the king's move to e2 scores best of the legal ones.
TEST(Iterate, StopBeforeAnyRootMoveReturnsPlaysTheFirstLegalMoveInOrder) {
    prepareRoot("4r1k1/8/8/3q4/8/4N3/8/4K3 w - -");
    varno::hardTimeLimit = -1000000000;
    iterate(FULL_DEPTH);
    EXPECT_TRUE(varno::mainSearch.stopped);
    EXPECT_EQ(coordinate(varno::mainSearch.bestMove), "e1e2");   // Kf1 is generated first
    varno::hardTimeLimit = 0;

    // The root search deleted the illegal moves from its list as it went;
    // UCI's answer for a search that never ran hands the stand-in all the
    // game's moves in that order, the illegal ones still among them.
    const varno::Move list[] = {findMove("e3d5"), findMove("e1d2"), findMove("e1e2"), findMove("e1f1")};
    varno::Move standIn{};
    ASSERT_TRUE(varno::firstLegalMove(&varno::position, list, list + 4, &standIn));
    EXPECT_EQ(coordinate(standIn), "e1e2");
    EXPECT_FALSE(varno::firstLegalMove(&varno::position, list, list + 2, &standIn));
}

TEST(Iterate, AbortFromAnotherThreadKeepsTheLastBestMove) {
    prepareRoot(varno::START_FEN);
    const varno::UndoEntry* top = varno::position.undoTop;
    std::thread searcher([] { iterate(FULL_DEPTH); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    varno::raiseSearchStop();
    searcher.join();
    const std::string best = coordinate(varno::mainSearch.bestMove);
    EXPECT_TRUE(isGameMove(best)) << best;
    EXPECT_GT(varno::mainSearch.bestScore, -128.0f);
    EXPECT_EQ(varno::position.undoTop, top);
    EXPECT_EQ(varno::position.sideToMove, 1);
}

// Black has three rooks against the queen, but White checks for ever:
// Qe8+ Kh7 Qh5+ Kg8 Qe8+ comes back to the position after the first check.
// That position is not in the game, only on the search's path, so the draw
// is seen only when the search marks the positions of its path.
TEST(Iterate, PerpetualCheckInsideTheTreeIsADraw) {
    prepareRoot("6k1/6p1/8/8/rrr5/8/8/4Q2K w - - 0 1");
    iterate(6 * varno::ONE_PLY);
    EXPECT_EQ(coordinate(varno::mainSearch.bestMove), "e1e8");
    EXPECT_EQ(varno::mainSearch.bestScore, 0.0f);
}

}  // namespace
