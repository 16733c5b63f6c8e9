// Opening book: the book file and its probe, book minimax and rewrite.
#pragma once

#include <cstdint>
#include <cstdio>

#include "position/position.h"
#include "position/units.h"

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

void loadBook();
int compareBookEntries(const void* a, const void* b);
Move* bookMoves(Position* pos, Move* list);
Move chooseBookMove(Move* list, Move* end);
void rewriteBook();

// --- Book file helpers (book_file.cpp) ---------------------------------------
constexpr const char BOOK_FILE_NAME[] = "openings.bin";
constexpr const char REWRITTEN_BOOK_FILE_NAME[] = "openings.tmp";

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

// --- Book minimax (book_minimax.cpp) -----------------------------------------
// Depth of the search at each end position of the book, 1/256 ply: four
// plies and the quiescence search, a fraction of a second per end position,
// so a book of a few thousand positions is rescored in a minute or two.
constexpr int BOOK_LEAF_DEPTH = 4 * ONE_PLY;
constexpr uint32_t POSITION_TABLE_SLOTS = 1u << 21;

// Scores of the positions scored so far in this run, keyed like the book.
extern BookEntry positionTable[POSITION_TABLE_SLOTS];
extern uint32_t positionTableUsed;
// Room of the output buffer of the current walk (2 * bookCount).
extern int64_t bookOutputRoom;
// End positions reached in the current walk (the "endpoints" of the leaf line).
extern int bookLeafCount;
// Set when the position table is full: the walk unwinds without scoring more.
extern bool bookWalkStopped;

float bookMinimax(Position* pos, BookEntry* out, int64_t* written);

}  // namespace varno
