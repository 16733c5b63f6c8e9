// EPD fields of the test-suite commands.
#include <gtest/gtest.h>

#include <string>

#include "front/front.h"
#include "position/position.h"
#include "search/search.h"
#include "test_support.h"

using namespace varno;

namespace {

struct FieldCase {
    const char* line;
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
    EXPECT_STREQ(out, "abcdefg");
}

}  // namespace
