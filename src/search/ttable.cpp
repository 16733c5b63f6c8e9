// Transposition table: buckets of two 12-byte entries.  Slot 0 keeps the
// deepest result seen for its bucket; slot 1 takes whatever slot 0 refuses
// and the older result of a position whose slot-0 entry is renewed.  The
// table is wiped before every search, so there is no aging.  The search
// threads share it (search.h says how an entry is read and written).
#include <cmath>
#include <cstring>

#include "search/search.h"

namespace varno {

TableDescriptor hashTable;
bool hashChecksData = false;

// Written four entries (48 bytes) at a time from a byte pattern: copying the
// bit-field record entry by entry is an order of magnitude slower, and the
// clear runs before every search.
void hashClear() {
    HashEntry cleared{};
    cleared.empty = 1;
    unsigned char pattern[4 * sizeof(HashEntry)];
    for (int k = 0; k < 4; k++) std::memcpy(pattern + k * sizeof(HashEntry), &cleared, sizeof cleared);

    unsigned char* bytes = static_cast<unsigned char*>(hashTable.storage);
    uint64_t count = hashTable.entryCount, i = 0;
    for (; i + 4 <= count; i += 4) std::memcpy(bytes + i * sizeof(HashEntry), pattern, sizeof pattern);
    for (; i < count; i++) hashEntries()[i] = cleared;
}

HashEntry* hashProbe(Position* pos) {
    HashEntry entry;
    return hashFind(pos->keys.hashKey, pos->sideToMove, &entry);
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

    HashEntry* const slot0 = hashEntries() + hashBucket(key, pos->sideToMove);
    HashEntry* target = slot0;
    const HashEntry first = readSlot(slot0);
    if (first.depth > depth) {
        if (!first.empty) {
            if (first.check == check) return;      // the deeper result stays
            target = slot0 + 1;
        }
    } else if (!first.empty && first.check == check) {
        writeSlot(slot0 + 1, first);               // keep the older result in slot 1
    }
    writeSlot(target, entry);
}

}  // namespace varno
