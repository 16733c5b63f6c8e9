// The benchmark positions and the "bench" command.
#pragma once

namespace varno {

constexpr int BENCH_POSITION_COUNT = 33;
extern const char* const BENCH_POSITIONS[BENCH_POSITION_COUNT];
void benchCommand();

}  // namespace varno
