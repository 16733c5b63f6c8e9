// The bench signature: the search of the first bench positions at a fixed
// depth, from fresh tables, must visit exactly the committed number of
// nodes.  A change meant only to make the engine faster leaves it alone; a
// change of the search changes it, in the same commit and with the reason.
// The same figures are the first lines of "bench/search_bench 6".
#include <gtest/gtest.h>

#include "book/book_file.h"
#include "eval/eval.h"
#include "front/bench.h"
#include "front/engine_main.h"
#include "position/position.h"
#include "position/units.h"
#include "search/gamelog.h"
#include "search/iterate.h"
#include "search/newgame.h"
#include "search/search_record.h"
#include "search/thinking.h"
#include "search/threads.h"
#include "search/timeman.h"
#include "test_support.h"

namespace {

constexpr int SIGNATURE_DEPTH = 6;
constexpr int SIGNATURE_POSITIONS = 5;
// Nodes (moves + qMoves) of the five searches, and their sum.
constexpr uint64_t SIGNATURE_NODES[SIGNATURE_POSITIONS] = {165848, 143512, 1571, 44472, 31746};
constexpr uint64_t SIGNATURE_TOTAL = 387149;

TEST(BenchSignature, NodeCountOfTheFirstBenchPositions) {
    varno_test::initEngineOnce();
    // Fresh tables, as a new engine has them: the evaluation caches keep
    // what earlier searches stored, and their entries take part in the
    // scores.
    varno::sizeStartupTables();
    const bool bookWasDisabled = varno::bookDisabled;
    varno::bookDisabled = true;
    varno::postEnabled = false;
    varno::gameLogEnabled = false;
    varno::softTimeLimit = varno::hardTimeLimit = 0;

    uint64_t total = 0;
    for (int i = 0; i < SIGNATURE_POSITIONS; ++i) {
        ASSERT_EQ(varno::setupGameFromFen(varno::BENCH_POSITIONS[i]), varno::SETUP_OK);
        varno::beginSearch(varno::DEFAULT_ROOT_OPTIONS);
        varno::iterate(SIGNATURE_DEPTH * varno::ONE_PLY);
        const uint64_t nodes = varno::mainSearch.moves + varno::mainSearch.qMoves;
        EXPECT_EQ(nodes, SIGNATURE_NODES[i]) << "bench position " << i;
        total += nodes;
    }
    EXPECT_EQ(total, SIGNATURE_TOTAL);
    varno::bookDisabled = bookWasDisabled;
}

}  // namespace
