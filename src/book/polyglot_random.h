// The Polyglot hash's table of random numbers.
#pragma once

#include <cstdint>

namespace varno {

constexpr int POLYGLOT_RANDOM_COUNT = 781;
extern const uint64_t POLYGLOT_RANDOM[POLYGLOT_RANDOM_COUNT];

}  // namespace varno
