// Sizing of the caches and the transposition table.
#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

#include "eval/eval.h"
#include "search/ttable.h"
#include "test_support.h"

using namespace varno;

namespace {

// Checks how a byte budget becomes a table: the whole entries that fit are rounded down to a power
// of two, but never below one bucket, and the index mask follows from that count. The tests resize
// the engine's global tables and read the descriptors back. The engine has to be initialized
// first, and each test leaves its sizes behind, so the suite sets working sizes at its end.
class TableSize : public ::testing::Test {
protected:
    static void SetUpTestSuite() { varno_test::initEngineOnce(); }
    // Otherwise later tests in the same process could inherit a hash table of a single bucket.
    static void TearDownTestSuite() {
        sizePawnCache(8388608);
        sizePieceCaches(8388608);
        sizeHashTable(33554432);
    }
};

struct SizeRow {
    TableDescriptor* table;
    uint32_t entrySize, bucketEntries;
    uint32_t bytes;
    uint64_t entries;
    // Entries minus the bucket size, so a masked index lands on the first entry of a bucket:
    // 2097152 - 2 = 2097150 clears the lowest bit.
    uint64_t mask;
};

TEST_F(TableSize, PowerOfTwoEntriesThatFit) {
    const SizeRow rows[] = {
        {&pawnCacheTable, 12, 1, 8388608, 524288, 524287},          // 6 MiB of 12-byte entries
        {&whitePieceCacheTable, 8, 1, 8388608, 1048576, 1048575},   // 8 MiB of 8-byte entries
        {&blackPieceCacheTable, 8, 1, 1048576, 131072, 131071},
        {&hashTable, 12, 2, 33554432, 2097152, 2097150},            // buckets of two
        {&hashTable, 12, 2, 1048576, 65536, 65534},
        {&hashTable, 12, 2, 104857600, 8388608, 8388606},
        {&pawnCacheTable, 12, 1, 23, 1, 0},                         // less than two entries
        {&pawnCacheTable, 12, 1, 0, 1, 0},                          // the minimum
        {&hashTable, 12, 2, 12, 2, 0},                              // a bucket at least
        {&hashTable, 12, 2, 0, 2, 0},
    };
    for (const auto& row : rows) {
        sizeTable(row.table, row.bytes, row.entrySize, row.bucketEntries);
        EXPECT_EQ(row.table->entryCount, row.entries) << row.bytes;
        EXPECT_EQ(row.table->indexMask, row.mask) << row.bytes;
        EXPECT_EQ(row.table->byteSize, row.entries * row.table->entrySize) << row.bytes;
        EXPECT_NE(row.table->storage, nullptr);
    }
    EXPECT_EQ(pawnCacheTable.entrySize, 12u);
    EXPECT_EQ(whitePieceCacheTable.entrySize, 8u);
    EXPECT_EQ(hashTable.entrySize, 12u);
}

TEST_F(TableSize, ResizedStorageIsZeroed) {
    sizePawnCache(1048576);
    std::memset(pawnCacheTable.storage, 0xA5, pawnCacheTable.byteSize);
    // The size is unchanged on purpose: a resize that returned early for an equal size would leave
    // the 0xA5 bytes in place.
    sizePawnCache(1048576);
    const unsigned char* bytes = static_cast<const unsigned char*>(pawnCacheTable.storage);
    uint64_t nonZero = 0;
    for (uint64_t i = 0; i < pawnCacheTable.byteSize; i++) nonZero += bytes[i] != 0;
    EXPECT_EQ(nonZero, 0u);
}

TEST_F(TableSize, PhysicalMemoryCapsTheRequest) {
    uint64_t physical = static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) *
                        static_cast<uint64_t>(sysconf(_SC_PHYS_PAGES));
    EXPECT_EQ(physicalMemoryBytes(), physical);
    // The count for a byte budget, as the sizing computes it after capping.
    EXPECT_EQ(tableEntryCount(8388608, 12, 1), 524288u);
    // 1000 / 12 gives 83 whole entries, rounded down to 64, which also divides into buckets of
    // two.
    EXPECT_EQ(tableEntryCount(1000, 12, 1), 64u);
    EXPECT_EQ(tableEntryCount(1000, 12, 2), 64u);
    EXPECT_EQ(tableEntryCount(11, 12, 2), 2u);
    EXPECT_EQ(tableEntryCount(uint64_t{1} << 40, 8, 1), uint64_t{1} << 37);
    // A request for everything a 32-bit count can say is granted no more
    // than the machine has.
    sizeTable(&whitePieceCacheTable, 0xFFFFFFFFu, sizeof(PieceCacheEntry), 1);
    EXPECT_LE(whitePieceCacheTable.byteSize, physical);
    // With 4 GiB or more of memory the request itself is the bound: 536870911 entries of 8 bytes
    // fit, rounded down to 268435456.
    EXPECT_LE(whitePieceCacheTable.entryCount, tableEntryCount(std::min<uint64_t>(0xFFFFFFFFu, physical), 8, 1));
    EXPECT_EQ(whitePieceCacheTable.entryCount & (whitePieceCacheTable.entryCount - 1), 0u);
}

}  // namespace
