// Evaluation: start-up tables, root preprocessing of the piece-square
// tables, static evaluation with its caches, and table sizing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "position/position.h"

namespace varno {

// One allocated table: the pawn cache, the two piece caches and the
// transposition table share this descriptor.
struct TableDescriptor {
    uint64_t byteSize;
    uint64_t entryCount;      // a power of two
    uint64_t indexMask;
    void* storage;
    uint32_t entrySize;
};

void initEvalTables();
void preprocessRoot(Position* pos);
void checkTableSymmetry(Position* pos);
float evaluatePosition(Position* pos);
void sizeTable(TableDescriptor* table, uint32_t requestedBytes);
extern TableDescriptor pawnCacheTable, whitePieceCacheTable, blackPieceCacheTable;
void evalCommand();  // the "eval" command: prints tables/positional/total

}  // namespace varno
