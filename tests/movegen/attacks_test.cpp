// Attack tests on small positions, and against a slow reference over the
// positions of random playouts.
#include <gtest/gtest.h>

#include "movegen/movegen.h"
#include "position/position.h"


#include "movegen_util.h"

using namespace movegen_test;

namespace {

struct AttackCase {
    const char* fen;
    const char* square;
    bool byWhite;     // which test to ask
    bool expected;
};

const AttackCase ATTACK_CASES[] = {
    // White pawn d4: c5 and e5, not d5, c3, e3.
    {"4k3/8/8/8/3P4/8/8/4K3 w - -", "c5", true, true},
    {"4k3/8/8/8/3P4/8/8/4K3 w - -", "e5", true, true},
    {"4k3/8/8/8/3P4/8/8/4K3 w - -", "d5", true, false},
    {"4k3/8/8/8/3P4/8/8/4K3 w - -", "c3", true, false},
    {"4k3/8/8/8/3P4/8/8/4K3 w - -", "e3", true, false},
    // Black pawn d5: c4 and e4, not c6, e6.
    {"4k3/8/8/3p4/8/8/8/4K3 w - -", "c4", false, true},
    {"4k3/8/8/3p4/8/8/8/4K3 w - -", "e4", false, true},
    {"4k3/8/8/3p4/8/8/8/4K3 w - -", "c6", false, false},
    {"4k3/8/8/3p4/8/8/8/4K3 w - -", "e6", false, false},
    // King g1: h2 yes, e3 no.
    {"4k3/8/8/8/8/8/8/6K1 w - -", "h2", true, true},
    {"4k3/8/8/8/8/8/8/6K1 w - -", "e3", true, false},
    // Knight c2 reaches a1 and a3 over the edge; nothing past the border.
    {"4k3/8/8/8/8/8/2N5/4K3 w - -", "a1", true, true},
    {"4k3/8/8/8/8/8/2N5/4K3 w - -", "a3", true, true},
    {"4k3/8/8/8/8/8/2N5/4K3 w - -", "a2", true, false},
    // Rook on h1 along the first rank to a1; a knight on b3 attacks a1 too.
    {"4k3/8/8/8/8/8/8/4K2r w - -", "a1", false, false},   // e1 king blocks
    {"4k3/8/8/8/8/8/8/r6K w - -", "g1", false, true},
    {"4k3/8/8/8/8/1n6/8/K7 w - -", "a1", false, true},
    // Black queen a1 on the long diagonal to h8; a piece on d4 blocks it.
    {"7K/8/8/8/8/8/8/q3k3 w - -", "h8", false, true},
    {"7K/8/8/8/3P4/8/8/q3k3 w - -", "h8", false, false},
    {"7K/8/8/8/3p4/8/8/q3k3 w - -", "h8", false, false},
    // A pawn does not attack backwards; a king only adjacent.
    {"4k3/8/8/8/8/3P4/8/4K3 w - -", "c2", true, false},
    {"8/8/8/8/8/8/k7/2K5 w - -", "a4", false, false},
};

class AttackCaseTest : public ::testing::TestWithParam<AttackCase> {};

TEST_P(AttackCaseTest, MatchesChessRules) {
    const AttackCase& c = GetParam();
    setup(c.fen);
    bool got = c.byWhite ? varno::attackedByWhite(pos(), sq(c.square))
                         : varno::attackedByBlack(pos(), sq(c.square));
    EXPECT_EQ(got, c.expected) << c.fen << " " << c.square;
}

INSTANTIATE_TEST_SUITE_P(Examples, AttackCaseTest, ::testing::ValuesIn(ATTACK_CASES));

TEST(KingAttacked, RookOnOpenFileAndBlocked) {
    setup("4r2k/8/8/8/8/8/8/4K3 w - -");
    EXPECT_TRUE(varno::kingAttacked(pos(), 1));
    EXPECT_FALSE(varno::kingAttacked(pos(), -1));
    setup("4r2k/8/8/8/4P3/8/8/4K3 w - -");
    EXPECT_FALSE(varno::kingAttacked(pos(), 1));
    setup("4r2k/8/8/8/4p3/8/8/4K3 w - -");
    EXPECT_FALSE(varno::kingAttacked(pos(), 1));
    // Any positive side is White, anything else Black.
    setup("4k3/8/8/8/8/8/8/4K2r w - -");
    EXPECT_TRUE(varno::kingAttacked(pos(), 5));
    EXPECT_FALSE(varno::kingAttacked(pos(), 0));
}

TEST(AttackTests, AgreeWithReferenceOnPlayouts) {
    int positions = 0;
    forEachPlayoutPosition(3, 60, [&] {
        ++positions;
        for (int r = 0; r < 8; ++r)
            for (int f = 0; f < 8; ++f) {
                const int s = varno::squareCode(f, r);
                ASSERT_EQ(varno::attackedByWhite(pos(), s), referenceAttacked(s, 1)) << f << r;
                ASSERT_EQ(varno::attackedByBlack(pos(), s), referenceAttacked(s, -1)) << f << r;
            }
    });
    EXPECT_GT(positions, 500);
}

}  // namespace
