// The own opening book: its 16-byte records, the file read once per run,
// and the key of a position in it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "position/position.h"
#include "position/relaxed_atomic.h"

namespace varno {

// 16-byte little-endian record of the book files.
struct BookEntry {
    uint32_t keyLow;
    uint32_t keyHigh;
    float score;
    uint32_t reserved;
};
static_assert(sizeof(BookEntry) == 16);

extern BookEntry* book;
extern int64_t bookCount;
extern RelaxedAtomic<bool> bookDisabled;

// Reads "openings.bin" from the working directory, or, when there is none,
// the installed book (INSTALLED_BOOK_FOLDER beside the binary's folder);
// once per run.
void loadBook();
int compareBookEntries(const void* a, const void* b);

constexpr const char BOOK_FILE_NAME[] = "openings.bin";
constexpr const char REWRITTEN_BOOK_FILE_NAME[] = "openings.tmp";
// Where an installed engine keeps its book, from the folder of its binary.
constexpr const char INSTALLED_BOOK_FOLDER[] = "../share/varno";

// Book key of the position just reached: hashKey XOR the side that made the
// move, sign-extended (XOR 1 after a White move, XOR ~0 after a Black one).
inline uint64_t bookKey(const Position* pos, int mover) {
    return pos->keys.hashKey ^ static_cast<uint64_t>(static_cast<int64_t>(mover));
}
inline uint64_t entryKey(const BookEntry& entry) {
    return (static_cast<uint64_t>(entry.keyHigh) << 32) | entry.keyLow;
}
inline BookEntry makeBookEntry(uint64_t key, float score) {
    return BookEntry{static_cast<uint32_t>(key), static_cast<uint32_t>(key >> 32), score, 0};
}

// Binary search of the loaded book; nullptr when the key is absent.
const BookEntry* findBookEntry(uint64_t key);
// Reads a whole book file; false (and *count 0) when it cannot be read whole.
bool readBookFile(const char* path, BookEntry** entries, int64_t* count);
// Writes records in file byte order; false on a write error.
bool writeBookFile(FILE* file, const BookEntry* entries, int64_t count);
// Drops the loaded book so that the next loadBook reads the file again
// (tests and tools; the engine loads once per run).
void forgetBook();

}  // namespace varno
