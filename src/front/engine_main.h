// Start-up: the banner's texts, the tables start-up sizes, the program
// entry.
#pragma once

#include <cstdint>

namespace varno {

// Shown by the banner and the protocol's myname feature.
constexpr const char* VERSION_TEXT = "0.5.1 RW";
constexpr const char* BUILD_DATE_TEXT = "[04-04-10]";

// The table sizes start-up requests (the sizing may grant less): the
// transposition table and each of the three evaluation caches.  "memory"
// shares its total out in the same proportions.
constexpr uint32_t HASH_TABLE_REQUEST = 33554432;
constexpr uint32_t PAWN_CACHE_REQUEST = 8388608;
constexpr uint32_t PIECE_CACHE_REQUEST = 8388608;
// Sizes the transposition table and the caches as start-up requests them
// (the benchmarks and tests start from the same tables).
void sizeStartupTables();

// Program entry; never returns.
[[noreturn]] void engineMain(int argc, char** argv);

// Ignores the interrupt signal that xboard GUIs send: only re-installs itself.
void onInterrupt(int signalNumber);

}  // namespace varno
