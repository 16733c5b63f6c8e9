// The transposition table: its 12-byte slots, the generations that clear it
// and the lock-free reads and writes the search threads share it by.
#pragma once

#include <cstdint>
#include <cstring>

#include "eval/eval.h"
#include "position/position.h"

namespace varno {

// Written down first by the alpha-beta code, which probes the table inline at
// node entry and for preCut; the table's own code (store, probe, clear, sizing)
// defines hashTable and the functions.  Keep the layout: 12 bytes.
//
// Every search starts on a table that behaves as cleared, without writing
// the whole table: each entry carries the generation of the search that
// wrote it, and an entry of another generation reads as a cleared entry
// (check 0, depth 0, no move, no bound, empty).  hashNewSearch starts the
// next generation; the generations run 1 .. HASH_GENERATIONS and then from
// 1 again, and each start wipes one of HASH_GENERATIONS equal slices of the
// table, so that by the time a generation comes round again every entry of
// its last turn has been wiped.  hashClear wipes the whole table and sets
// the generation to 0, which no search start gives.
struct HashEntry {
    uint32_t check;          // high half of hashKey
    int16_t score;           // 1/64 pawn
    int16_t depth;           // 1/256 ply
    uint8_t from : 7;        // square number of the best move's from-square
    uint8_t anyDepth : 1;    // valid at every depth (no legal move)
    uint8_t to : 7;
    uint8_t empty : 1;       // not written in this generation
    uint16_t kind : 4;       // best move's kind & 15
    uint16_t bound : 2;      // HashBound
    uint16_t generation : 10;
};
static_assert(sizeof(HashEntry) == 12);
constexpr uint16_t HASH_GENERATIONS = 1023;
// The generation of the running search (plain state of the table, like
// its storage; the tests may set it).
extern uint16_t hashGeneration;
inline bool isCurrent(const HashEntry* entry) { return entry->generation == hashGeneration; }

enum HashBound : uint8_t { BOUND_NONE = 0, BOUND_EXACT = 1, BOUND_UPPER = 2, BOUND_LOWER = 3 };

// Entries 2k and 2k + 1 form a bucket: indexMask is entryCount - 2.
constexpr uint32_t HASH_BUCKET_ENTRIES = 2;
extern TableDescriptor hashTable;
// Sizes the table and leaves it cleared.
void sizeHashTable(uint32_t requestedBytes);
inline HashEntry* hashEntries() { return static_cast<HashEntry*>(hashTable.storage); }
inline uint32_t hashBucket(uint64_t key, int32_t side) {
    return (static_cast<uint32_t>(key) ^ static_cast<uint32_t>(side)) &
           static_cast<uint32_t>(hashTable.indexMask);
}
// Starts loading the bucket of a position that is about to be probed
// (always inlined, as prefetchEvalEntries is).
[[gnu::always_inline]] inline void prefetchHashBucket(uint64_t key, int32_t side) {
    __builtin_prefetch(hashEntries() + hashBucket(key, side));
}
void hashClear();
void hashNewSearch();
// The search threads share the table: one may read an entry while another
// rewrites it.  The search reads and writes entries only through readSlot,
// writeSlot and hashFind, word by word with relaxed atomic loads and
// stores, into and out of a copy that it then reads at leisure.  A read may
// still meet an entry half rewritten.  While more than one thread searches
// (hashChecksData, set at the search's start), the check word is stored
// XOR-ed with the two data words, so that such a mixture matches no key
// and costs only a wasted probe; with one thread the entries are stored
// as they have always been.  Entries of another generation never match, so
// a search does not meet entries stored the other way.
extern bool hashChecksData;
using HashWord [[gnu::may_alias]] = uint32_t;
inline uint32_t loadHashWord(const HashEntry* slot, int i) {
    return __atomic_load_n(reinterpret_cast<const HashWord*>(slot) + i, __ATOMIC_RELAXED);
}
inline void storeHashWord(HashEntry* slot, int i, uint32_t word) {
    __atomic_store_n(reinterpret_cast<HashWord*>(slot) + i, word, __ATOMIC_RELAXED);
}
// The entry of a slot, its check the key's high half it was stored for (a
// half-rewritten entry gets the check of no key).
inline HashEntry readSlot(const HashEntry* slot) {
    uint32_t words[3] = {loadHashWord(slot, 0), loadHashWord(slot, 1), loadHashWord(slot, 2)};
    if (hashChecksData) words[0] ^= words[1] ^ words[2];
    HashEntry entry;
    std::memcpy(&entry, words, sizeof entry);
    return entry;
}
inline void writeSlot(HashEntry* slot, const HashEntry& entry) {
    uint32_t words[3];
    std::memcpy(words, &entry, sizeof entry);
    if (hashChecksData) words[0] ^= words[1] ^ words[2];
    storeHashWord(slot, 0, words[0]);
    storeHashWord(slot, 1, words[1]);
    storeHashWord(slot, 2, words[2]);
}
// True, with its entry copied into *entry, when the slot holds an entry of
// this generation stored for this check.  With one thread the data words
// are read only when the check matches.
inline bool slotHolds(const HashEntry* slot, uint32_t check, HashEntry* entry) {
    uint32_t words[3];
    words[0] = loadHashWord(slot, 0);
    if (!hashChecksData) {
        if (words[0] != check) return false;
        words[1] = loadHashWord(slot, 1);
        words[2] = loadHashWord(slot, 2);
    } else {
        words[1] = loadHashWord(slot, 1);
        words[2] = loadHashWord(slot, 2);
        if ((words[0] ^ words[1] ^ words[2]) != check) return false;
        words[0] = check;
    }
    std::memcpy(entry, words, sizeof *entry);
    return isCurrent(entry);
}
// A key whose high half is 0 matches an entry of another generation, which
// reads as cleared: the entry is made a cleared one of this generation.
HashEntry* hashProbeZeroCheck(HashEntry* slot, HashEntry* entry);
// The slot of the position with this key and side to move, its entry
// copied into *entry: slot 0 if its check matches the key's high half, else
// slot 1 if its check does, else nullptr.  Depth, bound and empty play no
// part; the caller judges them.
inline HashEntry* hashFind(uint64_t key, int32_t side, HashEntry* entry) {
    HashEntry* slot = hashEntries() + hashBucket(key, side);
    const uint32_t check = static_cast<uint32_t>(key >> 32);
    if (check == 0) return hashProbeZeroCheck(slot, entry);
    if (slotHolds(slot, check, entry)) return slot;
    if (slotHolds(slot + 1, check, entry)) return slot + 1;
    return nullptr;
}
// The slot holding the position's entry, or nullptr: for the tests, which
// look at the slots while no search runs.
inline HashEntry* hashProbe(uint64_t key, int32_t side) {
    HashEntry entry;
    return hashFind(key, side, &entry);
}
inline HashEntry* hashProbe(const Position* pos) {
    return hashProbe(pos->keys.hashKey, pos->sideToMove);
}
// The best move an entry carries, as a Move with from, to and kind (the
// squares are stored as square numbers); from = to = 0 when it has none.
// It is a move of the position only if it is among the position's moves:
// an entry may be another position's with the same check.
inline Move storedMove(const HashEntry& entry) {
    Move m{};
    m.from = entry.from * 4;
    m.to = entry.to * 4;
    m.kind = entry.kind;
    return m;
}
// With several threads a result that slot 0 refuses does not replace an
// entry of slot 1 (held) of this search that is more than SLOT1_KEEP_MARGIN
// deeper than it (depth, 1/256 ply).
constexpr int SLOT1_KEEP_MARGIN = 2 * 256;
bool keepsSlot1(const HashEntry& held, int depth);
void hashStore(Position* pos, int depth, float score, float alpha, float beta, Move bestMove,
               bool anyDepth);

}  // namespace varno
