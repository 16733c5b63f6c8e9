// Protocol front end: start-up and input loop, search thread control,
// command interpreter, test suites and benchmarks, engine settings.
#pragma once

#include <atomic>
#include <cstdint>

namespace varno {

// What the protocol's commands set and what the search is tuned by.
// Time arrays are indexed by sideToMove + 1 (0 Black, 1 no side, 2 White).
struct EngineSettings {
    int64_t baseTime[3];
    int32_t movesPerControl[3];
    uint8_t ponder;
    int32_t mode;               // 0 force, 1 analyze, 2 normal, 3 autoplay
    int32_t searchDepth;        // 1/256 ply, for benchmark and test searches
    float standPatBonus;
    float scoreMargin;
    int32_t nullMoveReduction;
    int32_t checkExtension;
    int32_t checkExtensionScale;
};

enum EngineMode : int32_t { MODE_FORCE = 0, MODE_ANALYZE = 1, MODE_NORMAL = 2, MODE_AUTOPLAY = 3 };

extern EngineSettings settings;

// Wall-clock microseconds since the epoch.
int64_t clockMicros();

// Program entry; never returns.
[[noreturn]] void engineMain(int argc, char** argv);

// Runs one line's words (NULL-terminated array).
void interpret(char** words);

}  // namespace varno
