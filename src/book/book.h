// Opening book: the book file and its probe, book minimax and rewrite.
#pragma once

#include <cstdint>

#include "position/position.h"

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
extern bool bookDisabled;

void loadBook();
int compareBookEntries(const void* a, const void* b);
Move* bookMoves(Position* pos, Move* list);
Move chooseBookMove(Move* list, Move* end);
void rewriteBook();

}  // namespace varno
