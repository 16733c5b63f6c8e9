// A private transposition table of 1024 entries for the table's own tests,
// so that the cases do not depend on the size of the real one.  The real
// descriptor and generation are put back afterwards.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "eval/eval.h"
#include "position/position.h"
#include "search/ttable.h"

namespace search_test {

class SmallTableTest : public ::testing::Test {
protected:
    static constexpr uint64_t ENTRIES = 1024;
    void SetUp() override {
        saved = varno::hashTable;
        savedGeneration = varno::hashGeneration;
        storage.assign(ENTRIES, varno::HashEntry{});
        varno::hashTable.storage = storage.data();
        varno::hashTable.entryCount = ENTRIES;
        varno::hashTable.indexMask = ENTRIES - 2;
        varno::hashTable.entrySize = sizeof(varno::HashEntry);
        varno::hashTable.byteSize = ENTRIES * sizeof(varno::HashEntry);
        varno::hashClear();
        pos = &testPosition;
        pos->sideToMove = 1;
    }
    void TearDown() override {
        varno::hashTable = saved;
        varno::hashGeneration = savedGeneration;
    }

    // A position of its own: the table reads only hashKey and sideToMove.
    void at(uint64_t key, int side = 1) {
        pos->keys.hashKey = key;
        pos->sideToMove = side;
    }
    varno::HashEntry* bucket() {
        return varno::hashEntries() + varno::hashBucket(pos->keys.hashKey, pos->sideToMove);
    }

    varno::TableDescriptor saved;
    uint16_t savedGeneration = 0;
    std::vector<varno::HashEntry> storage;
    static inline varno::Position testPosition;
    varno::Position* pos = nullptr;
};

}  // namespace search_test
