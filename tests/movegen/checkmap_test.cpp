// Check-square maps: the marks around a king, the stamps, and the checks
// flag they give generated moves.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "movegen/movegen.h"
#include "position/position.h"


#include "movegen_util.h"

using namespace movegen_test;

namespace {

// On-board squares whose entry in the map of `piece` holds the current
// stamp of the piece's colour, as a sorted text of square names.
std::string markedSquares(int piece) {
    const int32_t stamp = piece > 0 ? pos()->whiteCheckStamp : pos()->blackCheckStamp;
    std::set<std::string> names;
    for (int r = 0; r < 8; ++r)
        for (int f = 0; f < 8; ++f)
            if (pos()->checkStamps[piece + 6][varno::cellOf(varno::squareCode(f, r))] == stamp)
                names.insert(std::string{char('a' + f), char('1' + r)});
    std::string out;
    for (const std::string& n : names) {
        if (!out.empty()) out += ' ';
        out += n;
    }
    return out;
}

// The map for White's pieces, as the search asks before generating White's
// moves: with sideToMove negated for the call.
bool markForWhite() {
    pos()->sideToMove = -1;
    bool attacked = varno::updateCheckMap(pos());
    pos()->sideToMove = 1;
    return attacked;
}

TEST(CheckMap, MarksAroundLoneBlackKing) {
    setup("4k3/8/8/8/8/8/8/K7 w - -");
    EXPECT_FALSE(markForWhite());
    EXPECT_EQ(pos()->whiteCheckStamp, 3);
    EXPECT_EQ(pos()->blackCheckStamp, 1);
    EXPECT_EQ(markedSquares(varno::KNIGHT), "c7 d6 f6 g7");
    EXPECT_EQ(markedSquares(varno::ROOK), "a8 b8 c8 d8 e1 e2 e3 e4 e5 e6 e7 f8 g8 h8");
    EXPECT_EQ(markedSquares(varno::BISHOP), "a4 b5 c6 d7 f7 g6 h5");
    EXPECT_EQ(markedSquares(varno::QUEEN),
              "a4 a8 b5 b8 c6 c8 d7 d8 e1 e2 e3 e4 e5 e6 e7 f7 f8 g6 g8 h5 h8");
    EXPECT_EQ(markedSquares(varno::PAWN), "d7 f7");
    EXPECT_EQ(markedSquares(varno::KING), "");
    // Black's maps were not touched.
    EXPECT_EQ(markedSquares(-varno::ROOK), "");
}

TEST(CheckMap, BlockerIsMarkedAndEndsTheRay) {
    setup("4k3/5p2/8/8/8/8/8/K7 w - -");
    EXPECT_FALSE(markForWhite());
    EXPECT_EQ(markedSquares(varno::BISHOP), "a4 b5 c6 d7 f7");
    EXPECT_EQ(markedSquares(varno::PAWN), "d7 f7");
}

TEST(CheckMap, StopsAtTheAttacker) {
    setup("4k3/8/8/8/8/8/8/K3R3 w - -");
    EXPECT_TRUE(markForWhite());
    EXPECT_EQ(markedSquares(varno::KNIGHT), "c7 d6 f6 g7");
    EXPECT_EQ(markedSquares(varno::ROOK), "a8 b8 c8 d8 e2 e3 e4 e5 e6 e7 f8 g8 h8");
    EXPECT_EQ(markedSquares(varno::BISHOP), "");
}

TEST(CheckMap, AdjacentKingsAndOwnSideCall) {
    setup("8/8/8/8/8/3k4/3K4/8 w - -");
    EXPECT_TRUE(varno::updateCheckMap(pos()));   // white king, black attackers
    EXPECT_EQ(pos()->blackCheckStamp, 3);
    EXPECT_EQ(pos()->whiteCheckStamp, 1);
    EXPECT_TRUE(markForWhite());
}

TEST(CheckMap, OnlyTheLatestCallCounts) {
    setup("4k3/8/8/8/8/8/8/K7 w - -");
    markForWhite();
    // The black king moves to a8: the marks around e8 are stale now.
    varno::movePiece(sq("e8"), sq("a8"));
    markForWhite();
    EXPECT_EQ(pos()->whiteCheckStamp, 5);
    EXPECT_EQ(markedSquares(varno::KNIGHT), "b6 c7");
    EXPECT_EQ(markedSquares(varno::PAWN), "b7");
}

TEST(CheckMap, FreshSearchStampsGiveNoChecks) {
    setup("4k3/8/8/8/8/8/8/R3K2R w KQ -");
    for (const Move& m : generate()) EXPECT_EQ(m.checks, 0) << moveText(m);
}

TEST(CheckMap, ChecksFlagOfGeneratedMoves) {
    // The queen and the knight give direct checks; the knight's other jumps
    // uncover the rook on e1, which is not flagged, and the rook's moves stay
    // behind the knight.
    setup("4k3/8/8/8/4N3/8/3P4/Q3R1K1 w - -");
    markForWhite();
    std::string checking;
    for (const Move& m : generate())
        if (m.checks) {
            if (!checking.empty()) checking += ' ';
            checking += moveText(m);
        }
    EXPECT_EQ(checking, "a1a4 a1a8 a1e5 a1h8 e4f6 e4d6");
}

// Over random playouts: the marks are exactly the squares from which each
// piece type of the attacker would reach the king, and every generated move
// is flagged exactly when its piece attacks the enemy king from `to`.
TEST(CheckMap, AgreesWithReferenceOnPlayouts) {
    int flagged = 0;
    forEachPlayoutPosition(2, 60, [&] {
        const int side = pos()->sideToMove;
        pos()->sideToMove = -side;
        const bool attacked = varno::updateCheckMap(pos());
        pos()->sideToMove = side;
        ASSERT_EQ(attacked, varno::kingAttacked(pos(), -side));
        if (attacked) return;
        const int enemyKing = varno::kingSquare(pos(), -side);
        const int32_t stamp = side > 0 ? pos()->whiteCheckStamp : pos()->blackCheckStamp;
        for (int type = varno::ROOK; type <= varno::KING; ++type)
            for (int r = 0; r < 8; ++r)
                for (int f = 0; f < 8; ++f) {
                    const int t = varno::squareCode(f, r);
                    const int piece = type * side;
                    const bool marked =
                        pos()->checkStamps[piece + 6][varno::cellOf(t)] == stamp;
                    const bool expected = type != varno::KING && referenceAttacks(piece, t, enemyKing);
                    ASSERT_EQ(marked, expected) << "piece " << piece << " on " << f << r;
                }
        for (const Move& m : generate()) {
            bool expected = false;
            // The kings' maps are never marked.
            if (m.piece != varno::KING && m.piece != -varno::KING) {
                varno::makeMove(pos(), m);
                expected = referenceAttacks(m.piece, m.to, enemyKing);
                varno::unmakeMove(pos());
            }
            ASSERT_EQ(m.checks, expected) << moveText(m);
            flagged += m.checks;
        }
    });
    EXPECT_GT(flagged, 100);
}

}  // namespace
