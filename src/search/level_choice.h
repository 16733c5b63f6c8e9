// A weaker level's choice of its move among the root lines.
#pragma once

#include <cstdint>

#include "search/multipv.h"

namespace varno {

// A weaker level's choice among the lines: each line's score is raised by
// margin times a number in [0, 1) from random (one per line), and the line
// with the highest raised score is played.  Lines more than margin below
// the best are never chosen; margin 0 always chooses the first.
int chooseLineAtRandom(const RootLine* lines, int count, float margin, uint64_t (*random)());
// The generator the engine uses for that choice (seeded once per run).
uint64_t levelRandom();

}  // namespace varno
