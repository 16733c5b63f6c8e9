// The "eval" command through the real binary.
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace {

// Two evaluations run in one engine session, the second after setboard has replaced the start
// position, and both reports are sought in the captured output.
TEST(EvalCommandEndToEnd, StartPositionAndASetBoard) {
    std::string out = varno_test::runEngine(
        "eval\n"
        "setboard r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -\n"
        "eval\n"
        "quit\n");
    size_t start = out.find("tables      +0.000000\npositional  +0.125000\ntotal       +0.125000\n");
    EXPECT_NE(start, std::string::npos) << out;
    // Searching on from start, the first report, keeps the order.
    size_t kiwipete = out.find("tables      +1.062500\npositional  ", start);
    EXPECT_NE(kiwipete, std::string::npos) << out;
}

}  // namespace
