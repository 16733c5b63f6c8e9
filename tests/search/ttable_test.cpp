// Transposition table: entry layout, slot choice, bounds, score packing,
// bucket choice and sizing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "position/position.h"
#include "search/ttable.h"
#include "small_table_fixture.h"
#include "test_support.h"

using namespace varno;

namespace {

// Store and probe run on the small private table.
class HashTableTest : public search_test::SmallTableTest {};

// Two keys in the same bucket (same low half), told apart by the high half.
constexpr uint64_t KEY_A = 0x1111111100000040ull;
constexpr uint64_t KEY_B = 0x2222222200000040ull;

Move moveOf(int from, int to, int kind) {
    Move m{};
    m.from = from;
    m.to = to;
    m.kind = static_cast<uint8_t>(kind);
    return m;
}
const Move NO_MOVE{};
const Move E2E4 = moveOf(80, 208, KIND_DOUBLE_STEP);

}  // namespace

TEST_F(HashTableTest, StoredEntryHasTheTwelveByteLayout) {
    at(0xA1B2C3D4000000F0ull);
    hashStore(pos, 768, 0.3f, -1.0f, 1.0f, moveOf(4 * 0x64, 4 * 0x77, KIND_PROMO_ROOK), true);
    const HashEntry* e = hashProbe(pos);
    ASSERT_NE(e, nullptr);
    unsigned char bytes[12];
    std::memcpy(bytes, e, 12);
    const unsigned char expected[12] = {0xD4, 0xC3, 0xB2, 0xA1,  // check, little-endian
                                        19, 0,                   // score 0.3 * 64 -> 19
                                        0x00, 0x03,              // depth 768
                                        0x64 | 0x80,             // from, anyDepth
                                        0x77,                    // to, not empty
                                        11 | (BOUND_EXACT << 4), // kind, bound
                                        0};
    EXPECT_EQ(0, std::memcmp(bytes, expected, 12));
}

TEST_F(HashTableTest, ClearedEntryIsZeroExceptEmpty) {
    at(0x0000000000000123ull);   // high half 0: matches a cleared entry
    const HashEntry* e = hashProbe(pos);
    ASSERT_NE(e, nullptr);
    unsigned char bytes[12];
    std::memcpy(bytes, e, 12);
    const unsigned char expected[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0};
    EXPECT_EQ(0, std::memcmp(bytes, expected, 12));
    EXPECT_EQ(e->bound, BOUND_NONE);
    EXPECT_EQ(e->depth, 0);
    EXPECT_EQ(e->from | e->to, 0);
}

TEST_F(HashTableTest, ShallowerStoreOfSamePositionChangesNothing) {
    at(KEY_A);
    hashStore(pos, 768, 1.0f, -10, 10, E2E4, false);
    HashEntry before[2];
    std::memcpy(before, bucket(), sizeof before);
    hashStore(pos, 512, 2.0f, -10, 10, NO_MOVE, false);
    EXPECT_EQ(0, std::memcmp(before, bucket(), sizeof before));

    // Another position at the shallower depth goes to slot 1.
    at(KEY_B);
    hashStore(pos, 512, 2.0f, -10, 10, NO_MOVE, false);
    EXPECT_EQ(0, std::memcmp(&before[0], &bucket()[0], sizeof(HashEntry)));
    EXPECT_EQ(bucket()[1].check, 0x22222222u);
    EXPECT_EQ(bucket()[1].depth, 512);
    EXPECT_EQ(hashProbe(pos), &bucket()[1]);
}

TEST_F(HashTableTest, DeeperStoreOfSamePositionMovesOldEntryToSlot1) {
    at(KEY_A);
    hashStore(pos, 512, 1.0f, -10, 10, E2E4, false);
    hashStore(pos, 768, -2.0f, -10, 10, NO_MOVE, false);
    HashEntry* slot = bucket();
    EXPECT_EQ(slot[0].depth, 768);
    EXPECT_EQ(slot[0].score, -128);
    EXPECT_EQ(slot[1].depth, 512);
    EXPECT_EQ(slot[1].score, 64);
    EXPECT_EQ(slot[1].from, 20);
    EXPECT_EQ(slot[1].to, 52);
    EXPECT_EQ(slot[1].kind, KIND_DOUBLE_STEP);
    EXPECT_EQ(hashProbe(pos), &slot[0]);
}

TEST_F(HashTableTest, EqualDepthReplacesAndOtherPositionInSlot0IsOverwritten) {
    at(KEY_B);
    hashStore(pos, 256, 0.0f, -10, 10, NO_MOVE, false);   // B in slot 0
    at(0x3333333300000040ull);
    hashStore(pos, 100, 0.0f, -10, 10, NO_MOVE, false);   // C refused by slot 0: slot 1
    at(KEY_B);
    hashStore(pos, 512, 0.0f, -10, 10, NO_MOVE, false);   // B renewed: old B to slot 1
    HashEntry slot1 = bucket()[1];
    EXPECT_EQ(slot1.check, 0x22222222u);
    EXPECT_EQ(slot1.depth, 256);

    at(KEY_A);
    hashStore(pos, 768, 0.5f, -10, 10, E2E4, false);      // A overwrites B in slot 0
    EXPECT_EQ(bucket()[0].check, 0x11111111u);
    EXPECT_EQ(bucket()[0].depth, 768);
    EXPECT_EQ(0, std::memcmp(&slot1, &bucket()[1], sizeof slot1));

    at(KEY_A);
    hashStore(pos, 768, 1.5f, -10, 10, NO_MOVE, false);   // equal depth replaces
    EXPECT_EQ(bucket()[0].score, 96);
    EXPECT_EQ(bucket()[1].score, 32);                     // the older A result
}

TEST_F(HashTableTest, EmptySlot0TakesAShallowerStore) {
    at(KEY_A);
    HashEntry* slot = bucket();
    slot[0].depth = 300;      // a cleared entry with a depth above the store's
    hashStore(pos, 256, 0.0f, -10, 10, NO_MOVE, false);
    EXPECT_EQ(slot[0].check, 0x11111111u);
    EXPECT_EQ(slot[0].depth, 256);
    EXPECT_EQ(slot[1].empty, 1);
}

TEST_F(HashTableTest, ScoresArePackedToOneSixtyFourthWithTiesToEven) {
    struct Case { float score; int16_t stored; float readBack; };
    const Case cases[] = {
        {-512.0f, -32768, -512.0f},
        {0.3f, 19, 0.296875f},
        {511.984375f, 32767, 511.984375f},
        {1.5f / 64, 2, 0.03125f},      // tie: to even
        {2.5f / 64, 2, 0.03125f},      // tie: to even
        {-2.5f / 64, -2, -0.03125f},
        {-0.7f, -45, -0.703125f},
        {512.0f, 32767, 511.984375f},  // beyond the field: held at its top
    };
    at(KEY_A);
    for (const Case& c : cases) {
        hashClear();
        hashStore(pos, 256, c.score, -1000, 1000, NO_MOVE, false);
        const HashEntry* e = hashProbe(pos);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->score, c.stored) << c.score;
        EXPECT_EQ(e->score / 64.0f, c.readBack) << c.score;
    }
}

TEST_F(HashTableTest, BoundComparesTheUnroundedScoreWithTheWindow) {
    struct Case { float score; bool anyDepth; int bound; };
    const Case cases[] = {
        {-0.5f, false, BOUND_UPPER}, {0.5f, false, BOUND_LOWER}, {0.0f, false, BOUND_EXACT},
        {-0.6f, false, BOUND_UPPER}, {0.49f, false, BOUND_EXACT}, {9.0f, false, BOUND_LOWER},
        {-0.5f, true, BOUND_EXACT},  {0.5f, true, BOUND_EXACT},   {-512.0f, true, BOUND_EXACT},
    };
    at(KEY_A);
    for (const Case& c : cases) {
        hashClear();
        hashStore(pos, 256, c.score, -0.5f, 0.5f, NO_MOVE, c.anyDepth);
        const HashEntry* e = hashProbe(pos);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->bound, c.bound) << c.score << " " << c.anyDepth;
        EXPECT_EQ(e->anyDepth, c.anyDepth);
        EXPECT_EQ(e->empty, 0);
    }
}

TEST_F(HashTableTest, SideToMoveSelectsTheBucket) {
    at(KEY_A, 1);
    hashStore(pos, 256, 1.0f, -10, 10, E2E4, false);
    HashEntry* white = bucket();
    at(KEY_A, -1);
    HashEntry* black = bucket();
    EXPECT_NE(white, black);
    EXPECT_EQ(static_cast<uint64_t>(black - hashEntries()), (0x40u ^ 0xFFFFFFFFu) & (ENTRIES - 2));
    EXPECT_EQ(hashProbe(pos), nullptr);
    hashStore(pos, 256, -1.0f, -10, 10, NO_MOVE, false);
    EXPECT_EQ(hashProbe(pos)->score, -64);
    at(KEY_A, 1);
    EXPECT_EQ(hashProbe(pos)->score, 64);
}

TEST_F(HashTableTest, ProbeIgnoresDepthBoundAndEmpty) {
    at(KEY_A);
    HashEntry* slot = bucket();
    slot[1].check = 0x11111111u;    // slot 1 found when slot 0 differs
    slot[0].check = 0x99999999u;
    EXPECT_EQ(hashProbe(pos), &slot[1]);
    slot[0].check = 0x11111111u;    // slot 0 first, cleared or not
    EXPECT_EQ(hashProbe(pos), &slot[0]);
    at(0x4444444400000040ull);
    EXPECT_EQ(hashProbe(pos), nullptr);
}

TEST_F(HashTableTest, ClearWipesEveryEntry) {
    for (uint64_t k = 0; k < 300; k++) {
        at((k * 0x9E3779B97F4A7C15ull) | (1ull << 40));
        hashStore(pos, 512, 1.0f, -10, 10, E2E4, false);
    }
    hashClear();
    HashEntry cleared{};
    cleared.empty = 1;
    for (uint64_t i = 0; i < ENTRIES; i++)
        ASSERT_EQ(0, std::memcmp(&storage[i], &cleared, sizeof cleared)) << i;
}

// Sizing goes through the shared table-sizing routine; the real table is
// left at its start-up size.
TEST(HashTableSize, EntryCountsForTypicalRequests) {
    varno_test::initEngineOnce();
    struct Case { uint32_t bytes; uint64_t entries; };
    const Case cases[] = {{33554432u, 2097152}, {1048576u, 65536}, {104857600u, 8388608}};
    for (const Case& c : cases) {
        sizeHashTable(c.bytes);
        EXPECT_EQ(hashTable.entryCount, c.entries) << c.bytes;
        EXPECT_EQ(hashTable.indexMask, c.entries - 2) << c.bytes;
        EXPECT_EQ(hashTable.byteSize, c.entries * 12) << c.bytes;
        EXPECT_EQ(hashTable.entrySize, 12u);
    }
    // The smallest table is one bucket; the clear reaches both of its slots.
    sizeHashTable(1u);
    ASSERT_EQ(hashTable.entryCount, 2u);
    EXPECT_EQ(hashTable.indexMask, 0u);
    std::memset(hashTable.storage, 0x5A, 24);
    hashClear();
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(hashEntries()[i].empty, 1);
        EXPECT_EQ(hashEntries()[i].check, 0u);
        EXPECT_EQ(hashEntries()[i].bound, BOUND_NONE);
    }

    sizeHashTable(33554432u);
    ASSERT_EQ(hashTable.entryCount, 2097152u);
    hashClear();
    Position* pos = &position;
    pos->keys.hashKey = 0xFFFFFFFFFFFFFFFFull;
    pos->sideToMove = 1;
    hashStore(pos, 256, 1.0f, -10, 10, E2E4, false);   // the last bucket of the table
    EXPECT_EQ(hashProbe(pos), hashEntries() + 2097150);
    hashClear();
}

// Slot 1 under several threads: a result that slot 0 refuses replaces an
// entry of another position in slot 1 unless that entry is more than
// SLOT1_KEEP_MARGIN deeper.  With one thread it always replaces it.
TEST_F(HashTableTest, SlotOneKeepsAMuchDeeperEntryOnlyWithSeveralThreads) {
    constexpr uint64_t KEY_C = 0x3333333300000040ull;
    struct Case {
        bool threads;      // several threads (hashChecksData)
        int slot1Depth;    // B's depth in slot 1
        int storeDepth;    // C's, refused by slot 0 (A, deeper than both)
        bool kept;         // B stays in slot 1
    };
    const Case cases[] = {
        {false, 2000, 256, false},
        {false, 256 + SLOT1_KEEP_MARGIN + 1, 256, false},
        {true, 2000, 256, true},
        {true, 256 + SLOT1_KEEP_MARGIN + 1, 256, true},
        {true, 256 + SLOT1_KEEP_MARGIN, 256, false},
        {true, 256, 512, false},
    };
    for (const Case& c : cases) {
        hashClear();
        hashNewSearch();
        hashChecksData = c.threads;
        at(KEY_A);
        hashStore(pos, 3000, 0.0f, -10, 10, NO_MOVE, false);
        at(KEY_B);
        hashStore(pos, c.slot1Depth, 1.0f, -10, 10, NO_MOVE, false);
        ASSERT_EQ(hashProbe(pos), &bucket()[1]);
        at(KEY_C);
        hashStore(pos, c.storeDepth, 2.0f, -10, 10, NO_MOVE, false);
        const bool cStored = hashProbe(pos) == &bucket()[1];
        at(KEY_B);
        const bool bKept = hashProbe(pos) == &bucket()[1];
        EXPECT_EQ(bKept, c.kept) << c.threads << " " << c.slot1Depth << " " << c.storeDepth;
        EXPECT_EQ(cStored, !c.kept) << c.threads << " " << c.slot1Depth << " " << c.storeDepth;
        at(KEY_A);
        EXPECT_EQ(hashProbe(pos), &bucket()[0]);
    }
    hashChecksData = false;
}
