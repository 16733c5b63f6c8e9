// Sizing of the hash tables: the transposition table and the three
// evaluation caches get the largest power-of-two number of entries that
// fits into the request, capped by the machine's physical memory.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

#include "eval/eval.h"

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

// The tables are probed at random at almost every node, so with 4 KiB pages
// nearly every probe also misses the TLB.  Tables of 2 MiB or more are
// aligned to 2 MiB and offered to the kernel as huge pages (a hint only; the
// contents are the same either way).
constexpr uint64_t HUGE_PAGE = 2 * 1024 * 1024;

static void* allocateZeroed(uint64_t count, uint32_t entrySize) {
    uint64_t bytes = count * entrySize;
    if (bytes < HUGE_PAGE) return std::calloc(count, entrySize);
    uint64_t rounded = (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    void* storage = std::aligned_alloc(HUGE_PAGE, rounded);
    if (!storage) return nullptr;
#ifdef MADV_HUGEPAGE
    madvise(storage, rounded, MADV_HUGEPAGE);
#endif
    std::memset(storage, 0, rounded);
    return storage;
}

void sizeTable(TableDescriptor* table, uint32_t requestedBytes, uint32_t entrySize,
               uint32_t bucketEntries) {
    table->entrySize = entrySize;
    const uint64_t minimumEntries = bucketEntries;
    uint64_t bytes = std::min<uint64_t>(requestedBytes, physicalMemoryBytes());

    std::free(table->storage);
    table->storage = nullptr;
    for (;;) {
        uint64_t count = tableEntryCount(bytes, table->entrySize, minimumEntries);
        void* storage = allocateZeroed(count, table->entrySize);
        if (storage) {
            table->storage = storage;
            table->entryCount = count;
            table->indexMask = count - bucketEntries;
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
