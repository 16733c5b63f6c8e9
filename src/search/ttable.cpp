// Transposition table: buckets of two 12-byte entries.  Slot 0 keeps the
// deepest result seen for its bucket; slot 1 takes whatever slot 0 refuses
// and the older result of a position whose slot-0 entry is renewed (with
// several threads, unless slot 1 holds a much deeper result: keepsSlot1).  Every
// search starts on a table that reads as cleared (the generations of
// ttable.h), so there is no aging.  The search threads share the table
// (ttable.h says how an entry is read and written).
#include <cmath>
#include <cstring>

#include "eval/eval.h"
#include "position/position.h"
#include "search/ttable.h"

namespace varno {

TableDescriptor hashTable;
uint16_t hashGeneration = 0;
bool hashChecksData = false;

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

HashEntry* hashProbeZeroCheck(HashEntry* slot, HashEntry* entry) {
    for (int i = 0; i < 2; i++) {
        *entry = readSlot(slot + i);
        if (!isCurrent(entry)) {
            *entry = clearedEntry();
            entry->generation = hashGeneration & 1023;
            writeSlot(slot + i, *entry);
        }
        if (entry->check == 0) return slot + i;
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

// With several threads the helpers' many shallow results would push the
// deep ones out of slot 1 as well: there an entry of another position stays
// when it is more than SLOT1_KEEP_MARGIN deeper than the new one.  With one
// thread slot 1 takes every result that slot 0 refuses.
bool keepsSlot1(const HashEntry& held, int depth) {
    return isCurrent(&held) && !held.empty && held.depth > depth + SLOT1_KEEP_MARGIN;
}

// The entry is made first and the bucket read only then, right before the
// slots are written: the less time between the two, the less another
// thread's store to the bucket can fall in between.
void hashStore(Position* pos, int depth, float score, float alpha, float beta, Move bestMove,
               bool anyDepth) {
    const uint64_t key = pos->keys.hashKey;
    const uint32_t check = static_cast<uint32_t>(key >> 32);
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

    HashEntry* const slot0 = hashEntries() + hashBucket(key, pos->sideToMove);
    HashEntry* target = slot0;
    // Slot 0 as it reads: an entry of another generation is a cleared one.
    const HashEntry first = readSlot(slot0);
    const bool current = isCurrent(&first);
    const int depth0 = current ? first.depth : 0;
    const bool empty0 = current ? first.empty : true;
    const uint32_t check0 = current ? first.check : 0;
    if (depth0 > depth) {
        if (!empty0) {
            if (check0 == check) return;           // the deeper result stays
            target = slot0 + 1;
            if (hashChecksData && keepsSlot1(readSlot(target), depth)) return;
        }
    } else if (!empty0 && check0 == check) {
        writeSlot(slot0 + 1, first);               // keep the older result in slot 1
    }
    writeSlot(target, entry);
}

}  // namespace varno
