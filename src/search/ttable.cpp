// Transposition table: buckets of two 12-byte entries.  Slot 0 keeps the
// deepest result seen for its bucket; slot 1 takes whatever slot 0 refuses
// and the older result of a position whose slot-0 entry is renewed.  Every
// search starts on a table that reads as cleared (the generations of
// search.h), so there is no aging.
#include <cmath>
#include <cstring>

#include "search/search.h"

namespace varno {

TableDescriptor hashTable;
uint16_t hashGeneration = 0;

namespace {

HashEntry clearedEntry() {
    HashEntry cleared{};
    cleared.empty = 1;
    return cleared;
}

// Writes cleared entries of generation 0 over [first, first + count).
// Four entries (48 bytes) at a time from a byte pattern: copying the
// bit-field record entry by entry is an order of magnitude slower.
void wipeEntries(HashEntry* first, uint64_t count) {
    const HashEntry cleared = clearedEntry();
    unsigned char pattern[4 * sizeof(HashEntry)];
    for (int k = 0; k < 4; k++) std::memcpy(pattern + k * sizeof(HashEntry), &cleared, sizeof cleared);
    unsigned char* bytes = reinterpret_cast<unsigned char*>(first);
    uint64_t i = 0;
    for (; i + 4 <= count; i += 4) std::memcpy(bytes + i * sizeof(HashEntry), pattern, sizeof pattern);
    for (; i < count; i++) first[i] = cleared;
}

}  // namespace

void hashClear() {
    wipeEntries(hashEntries(), hashTable.entryCount);
    hashGeneration = 0;
}

void sizeHashTable(uint32_t requestedBytes) {
    sizeTable(&hashTable, requestedBytes, sizeof(HashEntry), HASH_BUCKET_ENTRIES);
    hashClear();
}

void hashNewSearch() {
    hashGeneration = static_cast<uint16_t>(hashGeneration % HASH_GENERATIONS + 1);
    const uint64_t count = hashTable.entryCount;
    const uint64_t first = count * (hashGeneration - 1) / HASH_GENERATIONS;
    const uint64_t end = count * hashGeneration / HASH_GENERATIONS;
    wipeEntries(hashEntries() + first, end - first);
}

HashEntry* hashProbeZeroCheck(HashEntry* slot) {
    for (int i = 0; i < 2; i++) {
        if (!isCurrent(slot + i)) {
            HashEntry cleared = clearedEntry();
            cleared.generation = hashGeneration & 1023;
            slot[i] = cleared;
        }
        if (slot[i].check == 0) return slot + i;
    }
    return nullptr;
}

// Scores are kept in 1/64 pawn, rounded to nearest (ties to even).  The
// search never stores a score outside -512 .. 511.984375; the clamp only
// keeps a stray value from wrapping round to the other sign.
static int16_t packScore(float score) {
    long packed = std::lrintf(score * 64.0f);
    if (packed > 32767) packed = 32767;
    if (packed < -32768) packed = -32768;
    return static_cast<int16_t>(packed);
}

void hashStore(Position* pos, int depth, float score, float alpha, float beta, Move bestMove,
               bool anyDepth) {
    uint64_t key = pos->keys.hashKey;
    uint32_t check = static_cast<uint32_t>(key >> 32);
    HashEntry* slot0 = hashEntries() + hashBucket(key, pos->sideToMove);
    HashEntry* target = slot0;

    // Slot 0 as it reads: an entry of another generation is a cleared one.
    const bool current = isCurrent(slot0);
    const int depth0 = current ? slot0->depth : 0;
    const bool empty0 = current ? slot0->empty : true;
    const uint32_t check0 = current ? slot0->check : 0;
    if (depth0 > depth) {
        if (!empty0) {
            if (check0 == check) return;           // the deeper result stays
            target = slot0 + 1;
        }
    } else if (!empty0 && check0 == check) {
        slot0[1] = slot0[0];                       // keep the older result in slot 1
    }

    HashEntry entry{};
    entry.check = check;
    entry.score = packScore(score);
    entry.depth = static_cast<int16_t>(depth);
    entry.from = static_cast<uint8_t>(bestMove.from >> 2);
    entry.to = static_cast<uint8_t>(bestMove.to >> 2);
    entry.kind = bestMove.kind & 15;
    entry.anyDepth = anyDepth;
    entry.empty = 0;
    if (anyDepth) entry.bound = BOUND_EXACT;
    else if (score <= alpha) entry.bound = BOUND_UPPER;
    else if (score >= beta) entry.bound = BOUND_LOWER;
    else entry.bound = BOUND_EXACT;
    entry.generation = hashGeneration & 1023;
    *target = entry;
}

}  // namespace varno
