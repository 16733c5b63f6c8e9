// SplitMix64: a small, fast generator of 64-bit numbers with one word of
// state and statistically sound output, for the choices that need chance:
// the Polyglot book's weighted pick and a weaker level's choice among its
// lines.  Each of them keeps a generator of its own, so that neither
// disturbs the other nor the standard library's rand (the own book's
// choice).
#pragma once

#include <cstdint>

namespace varno {

struct SplitMix64 {
    uint64_t state;
};

inline uint64_t nextRandom(SplitMix64* g) {
    uint64_t z = (g->state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace varno
