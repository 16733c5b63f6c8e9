// The repetition table's slot rule, probing, adds and removes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "position/position.h"


#include "position_checks.h"
#include "test_support.h"

using namespace varno;

namespace {

// Each test sets the key, side, en passant square and castling of the global position directly,
// without making moves, and then calls the table functions. The fixture starts each test from a
// cleared position.
class Repetition : public ::testing::Test {
protected:
    void SetUp() override {
        varno_test::initEngineOnce();
        clearPosition();  // empty board, empty table, White, no rights
    }
    // Returns a copy, so a table saved before an operation can be compared with the one after it.
    std::array<uint64_t, REPETITION_SLOTS> table() const {
        std::array<uint64_t, REPETITION_SLOTS> t;
        std::copy(std::begin(position.repetition.slots), std::end(position.repetition.slots), t.begin());
        return t;
    }
    // A slot holding 0 counts as free, so a key of 0 can never be seen as stored.
    int occupied() const {
        return static_cast<int>(std::count_if(std::begin(position.repetition.slots),
                                              std::end(position.repetition.slots),
                                              [](uint64_t s) { return s != 0; }));
    }
};

}  // namespace

// The empty board has key 0, which equals the content of a free slot. The add therefore finds it
// at once, reports it as present and writes nothing.
TEST_F(Repetition, EmptyBoardIsAlwaysRepeated) {
    EXPECT_EQ(position.keys.hashKey, 0u);
    EXPECT_TRUE(repetitionAdd(&position));
    EXPECT_EQ(occupied(), 0);
}

TEST_F(Repetition, HomeSlot) {
    struct Case { uint64_t key; int side, ep, castling; };
    const Case cases[] = {
        {0x123456789ABCDEFull, 1, 0, 0},   {0x123456789ABCDEFull, -1, 0, 0},
        {0xFFFFFFFF000003FFull, 1, 208, 15}, {0xFFFFFFFF000003FFull, -1, 272, 5},
        {0x8000000000000000ull, -1, 0, 1},   {0x00000000DEADBEEFull, 1, 476, 10},
    };
    for (const Case& c : cases) {
        position.keys.hashKey = c.key;
        position.sideToMove = c.side;
        position.epSquare = c.ep;
        position.castling = c.castling;
        // Only the low ten bits choose the slot. For the key ending in 3FF with en passant 208 and
        // castling 15, 1023 ^ 208 ^ 512 gives 303, since 15 << 9 keeps only the 512 under the
        // mask.
        uint32_t v = (static_cast<uint32_t>(c.key) ^ static_cast<uint32_t>(c.ep) ^
                      (static_cast<uint32_t>(c.castling) << 9)) & 1023u;
        // The side to move selects the final step: 303 becomes 302 for White, whereas for Black a
        // value of 239 becomes 1023 - 239 = 784.
        int expected = c.side > 0 ? static_cast<int>(v ^ 1u) : static_cast<int>(1023u - v);
        EXPECT_EQ(repetitionHome(&position), expected) << std::hex << c.key;
        EXPECT_FALSE(repetitionAdd(&position));
        EXPECT_EQ(position.repetition.slots[expected], c.key);
        repetitionRemove(&position);
        EXPECT_EQ(occupied(), 0);
    }
}

TEST_F(Repetition, OnlyWhiteQueenSideRightMovesTheHome) {
    position.keys.hashKey = 0xABCDEF0123ull;
    for (int side : {1, -1}) {
        position.sideToMove = side;
        position.castling = 0;
        int base = repetitionHome(&position);
        for (int right : {1, 2, 4, 8}) {
            position.castling = right;
            // Shifted left by nine, right 1 becomes 512 and the others fall outside the ten-bit
            // mask. The key's low bits give 291, so White's home moves from 290 to 802 and Black's
            // from 732 to 220, which is where the remainder is needed.
            int expected = right == 1 ? (base + 512) % 1024 : base;
            EXPECT_EQ(repetitionHome(&position), expected) << "right " << right;
        }
    }
}

TEST_F(Repetition, CollidingKeysProbeOnAndWrap) {
    // Same low half, so the same home; the keys differ in the high half.
    const uint64_t low = 1023 ^ 1;  // home 1023 with White to move
    const uint64_t a = (1ull << 32) | low, b = (2ull << 32) | low, c = (3ull << 32) | low;
    position.keys.hashKey = a;
    ASSERT_EQ(repetitionHome(&position), 1023);
    EXPECT_FALSE(repetitionAdd(&position));
    position.keys.hashKey = b;
    EXPECT_FALSE(repetitionAdd(&position));
    position.keys.hashKey = c;
    EXPECT_FALSE(repetitionAdd(&position));
    EXPECT_EQ(position.repetition.slots[1023], a);
    EXPECT_EQ(position.repetition.slots[0], b);   // wrapped
    EXPECT_EQ(position.repetition.slots[1], c);

    // Present keys are reported and nothing is stored.
    auto before = table();
    for (uint64_t k : {a, b, c}) {
        position.keys.hashKey = k;
        EXPECT_TRUE(repetitionAdd(&position));
    }
    EXPECT_EQ(table(), before);
    // The same key under another side to move has another home: not found.
    position.sideToMove = -1;
    position.keys.hashKey = a;
    // For Black the home is 1023 - 1022 = 1. Slot 1 holds c, so the probe goes on to the free slot
    // 2 and stops there, never reaching the a in slot 1023.
    EXPECT_FALSE(repetitionAdd(&position));
    repetitionRemove(&position);
    position.sideToMove = 1;
    EXPECT_EQ(table(), before);

    // Nested removal, last added first.
    position.keys.hashKey = c;
    // Removal probes from the home past a and b to reach c. The order matters: clearing a first
    // would leave a free slot in front of b and c, and a probe for them would end there.
    repetitionRemove(&position);
    EXPECT_EQ(position.repetition.slots[1], 0u);
    position.keys.hashKey = b;
    repetitionRemove(&position);
    EXPECT_EQ(position.repetition.slots[0], 0u);
    position.keys.hashKey = a;
    repetitionRemove(&position);
    EXPECT_EQ(occupied(), 0);
}

// The stored key sits in slot 16 while the absent one has home 35, so the removal meets a free
// slot and leaves the other entry alone.
TEST_F(Repetition, RemovingAnAbsentKeyChangesNothing) {
    position.keys.hashKey = 0x5555000011ull;
    repetitionAdd(&position);
    auto before = table();
    position.keys.hashKey = 0x7777000022ull;
    repetitionRemove(&position);
    EXPECT_EQ(table(), before);
}

TEST_F(Repetition, ZeroKeyOnAFilledTableIsRepeated) {
    position.keys.hashKey = 0x99ull;
    repetitionAdd(&position);
    position.keys.hashKey = 0;
    // Key 0 has home 1 here, which is free because 0x99 was stored in slot 152, so the match is
    // again with an empty slot.
    EXPECT_TRUE(repetitionAdd(&position));
    EXPECT_EQ(occupied(), 1);
}

TEST_F(Repetition, FullTableStoresNothingAndEnds) {
    for (uint64_t i = 1; i <= REPETITION_SLOTS; ++i) {
        // The low ten bits of each key are 0, so they all share home 1 and each add probes past
        // all the earlier ones. The last key wraps round to slot 0.
        position.keys.hashKey = i << 20;
        EXPECT_FALSE(repetitionAdd(&position));
    }
    ASSERT_EQ(occupied(), REPETITION_SLOTS);
    auto before = table();
    position.keys.hashKey = 0xFFFFull << 40;
    // The return value is false although nothing was stored, so false does not prove that the key
    // is now in the table. With no free slot to stop at, both the add and the remove must end
    // after one round.
    EXPECT_FALSE(repetitionAdd(&position));
    repetitionRemove(&position);
    EXPECT_EQ(table(), before);
}

TEST_F(Repetition, SetUpEmptiesTheTable) {
    ASSERT_EQ(setupFromFen("4k3/8/8/8/8/8/8/4K3 w - -"), SETUP_OK);
    // The set-up does not enter its own position in the table, so the first add is new and only
    // the second reports a repetition.
    EXPECT_FALSE(repetitionAdd(&position));
    EXPECT_TRUE(repetitionAdd(&position));
    EXPECT_EQ(occupied(), 1);
    setupFromFen("4k3/8/8/8/8/8/8/4K3 w - -");
    EXPECT_EQ(occupied(), 0);
}
