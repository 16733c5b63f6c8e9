// The generations of the transposition table: a new search finds the table
// as if it had been cleared, in what probes find, in the slot a store
// chooses and in the search's results, also when the generations wrap.
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

#include "book/book_file.h"
#include "eval/eval.h"
#include "front/bench.h"
#include "position/position.h"
#include "position/units.h"
#include "search/gamelog.h"
#include "search/iterate.h"
#include "search/newgame.h"
#include "search/search_record.h"
#include "search/thinking.h"
#include "search/threads.h"
#include "search/timeman.h"
#include "search/ttable.h"
#include "search_fixture.h"
#include "small_table_fixture.h"
#include "test_support.h"

using namespace varno;

namespace {

// On the small private table of the table's own tests.
class TableGenerations : public search_test::SmallTableTest {
protected:
    // One store into every bucket of the table.
    void fillEveryBucket() {
        for (uint64_t b = 0; b < ENTRIES; b += 2) {
            at(0x5555555500000000ull | b);
            hashStore(pos, 512, 1.0f, -10, 10, Move{}, false);
        }
    }
};

constexpr uint64_t KEY_A = 0x1111111100000040ull;

bool readsAsCleared(const HashEntry* e) {
    return e->check == 0 && e->depth == 0 && e->bound == BOUND_NONE && e->from == 0 &&
           e->to == 0 && e->anyDepth == 0 && e->empty == 1 && e->score == 0;
}

TEST_F(TableGenerations, ANewSearchFindsNothingOfTheLastOne) {
    hashNewSearch();
    fillEveryBucket();
    at(KEY_A);
    hashStore(pos, 768, 2.0f, -10, 10, Move{}, false);
    ASSERT_NE(hashProbe(pos), nullptr);

    hashNewSearch();
    EXPECT_EQ(hashProbe(pos), nullptr);
    for (uint64_t b = 0; b < ENTRIES; b += 2) {
        at(0x5555555500000000ull | b);
        EXPECT_EQ(hashProbe(pos), nullptr) << b;
    }
    // A key whose high half is 0 finds what a cleared table gives it.
    at(0x0000000000000040ull);
    const HashEntry* e = hashProbe(pos);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e, bucket());
    EXPECT_TRUE(readsAsCleared(e));
}

TEST_F(TableGenerations, StoreChoosesItsSlotAsOnAClearedTable) {
    hashNewSearch();
    at(KEY_A);
    hashStore(pos, 768, 2.0f, -10, 10, Move{}, false);
    hashNewSearch();
    // On a cleared table slot 0 takes the shallower store and nothing is
    // moved to slot 1; the old deeper entry must not refuse it.
    hashStore(pos, 256, 1.0f, -10, 10, Move{}, false);
    const HashEntry* e = hashProbe(pos);
    ASSERT_EQ(e, bucket());
    EXPECT_EQ(e->depth, 256);
    EXPECT_NE(bucket()[1].check, 0x11111111u);
}

// A whole turn of the generations wipes every entry of the first one
// before it becomes the generation of a search again.
TEST_F(TableGenerations, EveryEntryIsWipedBeforeItsGenerationComesRound) {
    for (uint16_t start : {uint16_t{1}, uint16_t{HASH_GENERATIONS - 2}}) {
        hashClear();
        hashGeneration = static_cast<uint16_t>(start - 1);
        hashNewSearch();
        const uint16_t first = hashGeneration;
        fillEveryBucket();
        for (int i = 0; i < HASH_GENERATIONS; ++i) hashNewSearch();
        ASSERT_EQ(hashGeneration, first);
        for (uint64_t i = 0; i < ENTRIES; ++i)
            ASSERT_FALSE(storage[i].generation == first && storage[i].check != 0) << start << " " << i;
    }
}

// The search on the running table gives what it gives on a cleared one,
// after other searches and across the wrap of the generations.
TEST(TableGenerationsSearch, ResultsEqualThoseOnAClearedTable) {
    varno_test::initEngineOnce();
    const bool bookWasDisabled = bookDisabled;
    bookDisabled = true;
    postEnabled = false;
    gameLogEnabled = false;
    softTimeLimit = hardTimeLimit = 0;
    const char* const target = BENCH_POSITIONS[3];
    auto freshCaches = [] {
        sizePawnCache(8388608);
        sizePieceCaches(8388608);
    };
    auto searchTarget = [&] {
        freshCaches();
        setupGameFromFen(target);
        beginSearch(DEFAULT_ROOT_OPTIONS);
        iterate(5 * ONE_PLY);
        return std::make_tuple(mainSearch.moves + mainSearch.qMoves, mainSearch.Pos + mainSearch.qPos, search_test::coordinate(mainSearch.bestMove), mainSearch.bestScore);
    };
    hashClear();
    const auto onCleared = searchTarget();
    for (uint16_t before : {uint16_t{7}, uint16_t{HASH_GENERATIONS - 1}, uint16_t{HASH_GENERATIONS}}) {
        hashClear();
        hashGeneration = before;
        for (int i : {0, 1, 3}) {   // the target itself among them
            setupGameFromFen(BENCH_POSITIONS[i]);
            beginSearch(DEFAULT_ROOT_OPTIONS);
            iterate(5 * ONE_PLY);
        }
        EXPECT_EQ(searchTarget(), onCleared) << before;
    }
    bookDisabled = bookWasDisabled;
}

}  // namespace
