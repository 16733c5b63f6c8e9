// The positional score: pawn structure, king shelter, bishop pair and king
// attack, and the three caches they are kept in.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "eval/eval.h"
#include "search/newgame.h"
#include "eval_test_helpers.h"
#include "test_support.h"

using namespace varno;
using varno_test::mirrorFen;
using varno_test::setupFen;

namespace {

class Evaluate : public ::testing::Test {
protected:
    static void SetUpTestSuite() { varno_test::initEngineOnce(); }
    // Fresh caches, so that no entry of an earlier test is found.
    static void emptyCaches() {
        sizePawnCache(8388608);
        sizePieceCaches(8388608);
    }
};

PawnCacheEntry* pawnEntry() {
    return static_cast<PawnCacheEntry*>(pawnCacheTable.storage) +
           (static_cast<uint32_t>(position.keys.pawnKey) & pawnCacheTable.indexMask);
}

TEST_F(Evaluate, StartPosition) {
    emptyCaches();
    setupStartPosition();
    EXPECT_EQ(evaluatePosition(&position), 0.125f);
    const PawnCacheEntry* e = pawnEntry();
    EXPECT_EQ(e->check, static_cast<uint32_t>(position.keys.pawnKey >> 32));
    EXPECT_EQ(e->pawnScore, 8);
    EXPECT_EQ(e->whiteKingSafety, 0);
    EXPECT_EQ(e->blackKingSafety, 0);
    EXPECT_EQ(e->spare, 0);
    EXPECT_EQ(attackSum(&position, +1), 0);
    EXPECT_EQ(attackSum(&position, -1), 0);
    // A second call is answered from the caches.
    EXPECT_EQ(evaluatePosition(&position), 0.125f);
}

struct PawnRow {
    const char* fen;
    int score;
};

// Worked out by hand, file by file.
const PawnRow PAWN_ROWS[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 8},   // eight pawns each
    {"4k3/8/8/8/8/P7/P7/4K3 w - -", -12 - 16 + 24},      // doubled, isolated, passed U = 5
    {"4k3/8/8/8/P7/P7/P7/4K3 w - -", -48 - 16 + 38},     // three on a file, passed U = 4
    {"4k3/P7/8/8/8/8/8/4K3 w - -", -16 + 92},            // passed on the seventh
    {"4k3/PP6/8/8/8/8/8/4K3 w - -", 92 + 92 + 64},       // connected, neither isolated
    {"4k3/PPK5/8/8/8/8/8/8 w - -", 92 + 92 + 64 + 16},   // king beside and level with b7
    {"4k3/PP6/8/2K5/8/8/8/8 w - -", 92 + 92 + 64},       // king behind: no support
    // c2: isolated, passed U = 6; d3: candidate (one enemy, one friend);
    // e2: backward with a black pawn on the file; black e7: +8.
    {"4k3/4p3/8/8/8/3P4/2P1P3/4K3 w - -", -16 + 24 + 36 - 8 + 8},
    // Black: a2, b2 connected passers supported by the king on b1.
    {"8/8/8/8/8/8/pp6/1k2K3 w - -", -92 - 16 - 92 - 64 - 16},
    // Black candidate d5 looked up by its raw rank (18), black e6 +8,
    // white e3 backward -8.
    {"4k3/8/4p3/3p4/8/4P3/8/4K3 w - -", -18 + 8 - 8},
    // Eight black pawns on their home squares: each passed with U = 6.
    {"4k3/pppppppp/8/8/8/8/8/4K3 w - -", 8 * -24 + 8},
    // Eight white pawns on one file read the doubled entry for seven.
    {"P3k3/P7/P7/P7/P7/P7/P7/P3K3 w - -", -288 - 16 + 0 + 8},
    {"4k3/P7/P7/P7/P7/P7/P7/P3K3 w - -", -288 - 16 + 92},   // seven, passed U = 1
};

TEST_F(Evaluate, PawnStructure) {
    for (const auto& row : PAWN_ROWS) {
        setupFen(row.fen);
        EXPECT_EQ(pawnStructureScore(&position), row.score) << row.fen;
    }
}

struct ShelterRow {
    const char* fen;
    int white;       // whiteKingSafety
};

const ShelterRow SHELTER_ROWS[] = {
    {"r3k2r/8/8/8/8/8/5PPP/R3K2R w KQkq -", 0},              // full king-side wing
    {"r3k2r/8/8/8/8/8/5PPP/R3K2R w Qkq -", -60},             // only the queen-side right
    {"r3k2r/8/8/8/8/5P2/6PP/R3K2R w KQkq -", -10},           // f3: 1 + 2 + 2
    {"r3k2r/8/8/8/8/8/PP3PPP/R3K2R w KQkq -", 0},            // K 6 >= Q 4
    {"r3k2r/8/8/8/8/8/PPP3PP/R3K2R w KQkq -", 0},            // K 4 < Q 6: the queen side
    {"4k3/8/8/8/8/8/5PPP/6KR w - -", -92 - 20 + 120},        // rook trapped on h1
    {"4k3/8/8/8/8/8/5PPP/6K1 w - -", -60 - 20 + 120},
    {"4k3/8/8/8/8/8/5PPP/5KR1 w - -", -92 - 20 + 120},       // f1, rook g1
    {"4k3/8/8/8/8/8/PPP5/RK6 w - -", -92 - 20 + 120},        // b1, rook a1
    {"4k3/8/8/8/8/8/PPP5/1RK5 w - -", -92 - 20 + 120},       // c1, rook b1
    {"4k3/8/8/8/8/8/PPP5/R1K5 w - -", -92 - 20 + 120},       // c1, rook a1
    {"4k3/8/8/8/8/8/PPP5/3K4 w - -", -100 - 20},             // d-file: no wing
    {"4k3/6p1/8/8/8/8/5P1P/6K1 w - -", -100 + 80},           // open g-file, black g-pawn
    {"4k3/6p1/8/8/8/6P1/5P1P/6K1 w - -", -60 + 80 + 20},
    {"4k3/8/8/8/8/8/6PP/6KR w - -", -92 - 20 + 80},
    {"4k3/8/8/8/8/8/7P/6KR w - -", -132 - 20 + 40},          // trapped, no pawn on g
};

TEST_F(Evaluate, KingShelterOfBothColours) {
    for (const auto& row : SHELTER_ROWS) {
        setupFen(row.fen);
        EXPECT_EQ(kingShelterScore(&position, +1), row.white) << row.fen;
        setupFen(mirrorFen(row.fen).c_str());
        EXPECT_EQ(kingShelterScore(&position, -1), -row.white) << mirrorFen(row.fen);
    }
}

TEST_F(Evaluate, PieceTerms) {
    emptyCaches();
    // Queen on d7 next to the black king: rook distance 2, bishop distance
    // 0, so 5 points; the black side has no pieces.
    setupFen("4k3/3Q4/8/8/8/8/8/4K3 w - -");
    EXPECT_EQ(attackSum(&position, +1), 5);
    EXPECT_EQ(attackSum(&position, -1), 0);
    // No pawns, no shelter from pawns: White -100 - 20, Black +120; the
    // phase weight at 9 points is 0.  X = (120 + 300) * -90/240 +
    // (-120 - 300) * (95 * -1/240) = -157.5 + 166.25 = 8.75, rounded to 9.
    EXPECT_EQ(middlegameWeight[9], 0.0f);
    PawnCacheEntry* e = pawnEntry();
    e->check = 0xFFFFFFFFu;          // make sure the pawnless key is computed
    EXPECT_EQ(evaluatePosition(&position), 9.0f / 64);
    // Two bishops each: +16 and -16 cancel, one bishop gives nothing.
    setupFen("2b1kb2/8/8/8/8/8/8/2B1KB2 w - -");
    const PieceCacheEntry* w = static_cast<PieceCacheEntry*>(whitePieceCacheTable.storage);
    evaluatePosition(&position);
    w += static_cast<uint32_t>(position.keys.whitePieceKey) & whitePieceCacheTable.indexMask;
    EXPECT_EQ(w->bishopPair, 16);
    const PieceCacheEntry* b = static_cast<PieceCacheEntry*>(blackPieceCacheTable.storage) +
                               (static_cast<uint32_t>(position.keys.blackPieceKey) & blackPieceCacheTable.indexMask);
    EXPECT_EQ(b->bishopPair, -16);
    setupFen("2b1k3/8/8/8/8/8/8/2B1KB2 w - -");
    evaluatePosition(&position);
    b = static_cast<PieceCacheEntry*>(blackPieceCacheTable.storage) +
        (static_cast<uint32_t>(position.keys.blackPieceKey) & blackPieceCacheTable.indexMask);
    EXPECT_EQ(b->bishopPair, 0);
}

// The attack sum read by displacement, rank and file apart, for pieces of
// every kind at every distance up to corner to corner, on either side of
// the king.
int attackSumByDisplacement(const Position* pos, int side) {
    const int king = kingSquare(pos, -side);
    int sum = 0;
    for (int kind = ROOK; kind <= KNIGHT; kind++) {
        const PieceList& list = pos->pieceLists[side * kind + 6];
        for (int i = 0; i < list.count; i++) {
            const int dr = rankOf(list.squares[i]) - rankOf(king);
            const int df = fileOf(list.squares[i]) - fileOf(king);
            sum += kingProximity[kind - 1][dr + 7][df + 7];
        }
    }
    return sum;
}

TEST_F(Evaluate, AttackSumAddsEachPiecesProximityEntry) {
    const char* const fens[] = {
        "7k/8/8/8/8/8/8/RBQNK3 w - -",                  // a1..d1 against h8
        "k7/8/8/8/8/8/8/3NQBRK w - -",                  // e1..h1 against a8
        "RBQN3K/8/8/8/8/8/8/7k w - -",                  // the eighth rank against h1
        "K7/8/8/8/3k4/8/8/rbqn4 w - -",                 // Black's pieces against a8
        "1r2k1n1/2b5/N7/3q4/2K1Q3/5B2/r7/4R2N b - -",
        "4k3/8/8/8/8/8/8/4K3 w - -",                    // nothing to count
    };
    for (const char* fen : fens) {
        setupFen(fen);
        for (int side : {+1, -1})
            EXPECT_EQ(attackSum(&position, side), attackSumByDisplacement(&position, side))
                << fen << " side " << side;
    }
    // A queen in the far corner reads the corner entry of its table.
    setupFen("7k/8/8/8/8/8/8/Q3K3 w - -");
    EXPECT_EQ(attackSum(&position, +1), kingProximity[QUEEN - 1][0][0]);
}

TEST_F(Evaluate, AttackSumsBeyondTheScaleReadItsLastEntry) {
    emptyCaches();
    // Thirteen queens around the black king: 65 points.
    setupFen("8/1Q1Q4/2QQQ3/1QQkQQ2/2QQQ3/3Q4/8/7K w - -");
    EXPECT_GT(attackSum(&position, +1), 63);
    evaluatePosition(&position);
    const PieceCacheEntry* w = static_cast<PieceCacheEntry*>(whitePieceCacheTable.storage) +
                               (static_cast<uint32_t>(position.keys.whitePieceKey) & whitePieceCacheTable.indexMask);
    EXPECT_EQ(w->kingAttack, 96);
}

TEST_F(Evaluate, KingMovesReuseTheStoredShelter) {
    emptyCaches();
    setupFen("4k3/8/8/8/8/8/5PPP/6KR w - -");
    evaluatePosition(&position);
    EXPECT_EQ(pawnEntry()->whiteKingSafety, 8);
    // Same pawns and corner rooks, king on e1: the pawn entry of the g1
    // position answers, shelter 8 instead of the -120 of a fresh entry.
    setupFen("4k3/8/8/8/8/8/5PPP/4K2R w - -");
    float reused = evaluatePosition(&position);
    EXPECT_EQ(pawnEntry()->whiteKingSafety, 8);
    emptyCaches();
    float fresh = evaluatePosition(&position);
    EXPECT_EQ(pawnEntry()->whiteKingSafety, kingShelterScore(&position, +1));
    EXPECT_NE(reused, fresh);
}

TEST_F(Evaluate, PawnlessPositionWithoutCornerRooksReadsTheEmptyEntry) {
    emptyCaches();
    setupFen("4k3/8/8/8/8/8/8/3RK3 w - -");
    ASSERT_EQ(position.keys.pawnKey, 0u);
    evaluatePosition(&position);
    const PawnCacheEntry* e = pawnEntry();
    EXPECT_EQ(e->whiteKingSafety, 0);      // the real shelter would be -120
    EXPECT_EQ(e->blackKingSafety, 0);
    EXPECT_EQ(e->pawnScore, 0);
}

TEST_F(Evaluate, EvalCommandPrintsThreeLines) {
    setupStartPosition();
    testing::internal::CaptureStdout();
    evalCommand();
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "tables      +0.000000\n"
              "positional  +0.125000\n"
              "total       +0.125000\n");
    setupFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    float positional = evaluatePosition(&position);
    char expected[128];
    std::snprintf(expected, sizeof expected, "tables      +1.062500\npositional  %+f\ntotal       %+f\n",
                  positional, 1.0625f + positional);
    testing::internal::CaptureStdout();
    evalCommand();
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
}

}  // namespace
