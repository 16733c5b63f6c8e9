// Sizing of the hash tables: the transposition table and the three
// evaluation caches get the largest power-of-two number of entries that
// fits into the request, capped by the machine's physical memory.
#include <algorithm>
#include <cstdlib>
#include <unistd.h>

#include "eval/eval.h"
#include "search/search.h"

namespace varno {

uint64_t physicalMemoryBytes() {
    long pageSize = sysconf(_SC_PAGESIZE), pages = sysconf(_SC_PHYS_PAGES);
    if (pageSize <= 0 || pages <= 0) return UINT64_MAX;     // unknown: no cap
    return static_cast<uint64_t>(pageSize) * static_cast<uint64_t>(pages);
}

uint64_t tableEntryCount(uint64_t bytes, uint32_t entrySize, uint64_t minimumEntries) {
    uint64_t fit = bytes / std::max<uint32_t>(entrySize, 1);
    uint64_t count = 1;
    while (count <= fit / 2) count *= 2;
    return std::max(fit == 0 ? 1 : count, minimumEntries);
}

void sizeTable(TableDescriptor* table, uint32_t requestedBytes) {
    bool buckets = table == &hashTable;       // entries 2k and 2k + 1 form a bucket
    if (table->entrySize == 0) table->entrySize = buckets ? sizeof(HashEntry) : 1;
    uint64_t minimumEntries = buckets ? 2 : 1;
    uint64_t bytes = std::min<uint64_t>(requestedBytes, physicalMemoryBytes());

    std::free(table->storage);
    table->storage = nullptr;
    for (;;) {
        uint64_t count = tableEntryCount(bytes, table->entrySize, minimumEntries);
        void* storage = std::calloc(count, table->entrySize);     // zeroed
        if (storage) {
            table->storage = storage;
            table->entryCount = count;
            table->indexMask = count - (buckets ? 2 : 1);
            table->byteSize = count * table->entrySize;
            return;
        }
        if (count == minimumEntries) break;
        bytes /= 2;
    }
    // Not even the smallest table could be had: leave the table empty.
    table->entryCount = table->indexMask = table->byteSize = 0;
}

}  // namespace varno
