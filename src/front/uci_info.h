// UCI's "info" lines.
#pragma once

#include <cstdint>

#include "position/position.h"
#include "search/multipv.h"

namespace varno {

// UCI's thinkingReporter: every report as an "info" line.
void uciThinking(Move head, float score, int depth, int64_t elapsedMicros);
// Several lines as "info depth d multipv i ..." lines.
void uciLines(const RootLine* lines, int count, int64_t elapsedMicros);

}  // namespace varno
