// EPD fields of the test-suite commands.
#include <gtest/gtest.h>

#include <string>

#include "front/test_suite.h"
#include "position/position.h"
#include "search/iterate.h"
#include "search/newgame.h"
#include "test_support.h"

using namespace varno;

namespace {

// Checks how operands are cut out of an EPD line and how a list of best moves becomes the set of
// expected moves. The field tests compare the extracted text alone; the move test passes operands
// straight to readExpectedMoves and asks isExpectedMove about three moves of a set-up position.
// That expectation is global and carries over from one call to the next.
struct FieldCase {
    const char* line;
    // Includes the trailing blank, so a line ending in a bare "bm" has no match and gives an empty
    // operand.
    const char* opcode;
    const char* operand;
};

TEST(EpdField, OperandRunsToTheNextSemicolonOrTheEndOfTheLine) {
    const FieldCase cases[] = {
        {"8/8/8/8/8/8/8/8 w - - bm Kb1; id A1; c0 x;", "bm ", "Kb1"},
        {"8/8/8/8/8/8/8/8 w - - bm Kb1; id A1; c0 x;", "id ", "A1"},
        {"8/8/8/8/8/8/8/8 w - - bm Kb1; id A1; c0 x;", "c0 ", "x"},
        {"r1b w - - id \"WAC.001\"; bm Nf3\n", "bm ", "Nf3\n"},
        {"r1b w - - bm Qd1 Qe2; id x;", "bm ", "Qd1 Qe2"},
        {"r1b w - - bm Nf3;", "id ", ""},
        {"r1b w - - bm ;", "bm ", ""},
        {"r1b w - - bm", "bm ", ""},
    };
    for (const FieldCase& c : cases) {
        char out[512];
        extractEpdField(out, sizeof out, c.line, c.opcode);
        EXPECT_STREQ(out, c.operand) << c.line << " / " << c.opcode;
    }
}

TEST(EpdField, ALongOperandIsCutToTheRoom) {
    char out[8];
    extractEpdField(out, sizeof out, "bm abcdefghijkl;", "bm ");
    // Seven letters and the terminating null fill the 8 bytes.
    EXPECT_STREQ(out, "abcdefg");
}

}  // namespace

namespace {

struct ExpectedCase {
    const char* operand;
    // Stays 0 for a lone move, which is still expected; for several words it counts those that
    // name a move, so "Re8 Zz9" gives 1.
    int listed;            // expectedMoveCount afterwards
    bool ra8, re8, kf1;    // which moves count as expected
};

// Ra8 and Re8 both mate; a "bm" listing both accepts either.
TEST(ExpectedMoves, EveryListedBestMoveCounts) {
    varno_test::setupFen("6k1/5ppp/8/8/8/8/5PPP/R3R1K1 w - -");
    const ExpectedCase cases[] = {
        {"Ra8", 0, true, false, false},
        {"Re8 Ra8", 2, true, true, false},
        {"Re8 Zz9\n", 1, false, true, false},
        {"Ra8\n", 0, true, false, false},
    };
    Move ra8{}, re8{}, kf1{};
    ASSERT_TRUE(textToMove("Ra8", &ra8, rootMoves, rootMovesEnd));
    ASSERT_TRUE(textToMove("Re8", &re8, rootMoves, rootMovesEnd));
    ASSERT_TRUE(textToMove("Kf1", &kf1, rootMoves, rootMovesEnd));
    for (const ExpectedCase& c : cases) {
        readExpectedMoves(c.operand);
        EXPECT_EQ(expectedMoveCount, c.listed) << c.operand;
        EXPECT_EQ(isExpectedMove(ra8), c.ra8) << c.operand;
        EXPECT_EQ(isExpectedMove(re8), c.re8) << c.operand;
        EXPECT_EQ(isExpectedMove(kf1), c.kf1) << c.operand;
    }
    // Text that matches nothing keeps the last expectation.
    readExpectedMoves("Qh5 Nf3");
    // Ra8 comes from the last row of cases, so this check depends on their order.
    EXPECT_TRUE(isExpectedMove(ra8));
    expectedMoveCount = 0;
}

}  // namespace
