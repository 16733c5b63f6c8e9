// The per-node evaluation's path of three cache hits, inline for the
// searches, and what it shares with the filling path of evaluate.cpp: the
// slot of a key, the check of an entry and the combination of the three
// entries.
//
// Included at the end of eval/eval.h; not meant to be included on its own.
#pragma once

#include <cmath>
#include <cstdint>

namespace varno {
namespace eval_steps {

template <typename Entry>
inline Entry* cacheSlot(const TableDescriptor& table, uint64_t key) {
    return static_cast<Entry*>(table.storage) + (static_cast<uint32_t>(key) & table.indexMask);
}

inline uint32_t checkOf(uint64_t key) { return static_cast<uint32_t>(key >> 32); }

// std::nearbyint under the default rounding mode, without the library
// call: adding and taking away 1.5 x 2^52 leaves a double of magnitude
// below 2^51 rounded to an integer, halfway cases to even, and copysign
// gives a result of zero the sign nearbyint gives it (-0.25 becomes -0.0).
inline double roundToInteger(double x) {
    constexpr double SHIFT = 6755399441055744.0;
    return std::copysign((x + SHIFT) - SHIFT, x);
}

// The score from the three entries.  The order of the sums and the
// constant decide values that land exactly between two integers.
inline float combine(const PawnCacheEntry* E, const PieceCacheEntry* W, const PieceCacheEntry* B,
                     int nonPawnMaterial) {
    constexpr double k = 1.0 / 240;
    double mw = middlegameWeight[phaseIndex(nonPawnMaterial)];
    double x = (E->pawnScore + W->bishopPair) + B->bishopPair;
    x = x + (E->blackKingSafety + E->whiteKingSafety) * mw;
    x = x + (E->blackKingSafety + 300) * (W->kingAttack * k);
    x = x + (E->whiteKingSafety - 300) * (B->kingAttack * (-k));
    return static_cast<float>(roundToInteger(x) / 64);
}

}  // namespace eval_steps

inline float evaluatePosition(Position* pos, EvalCaches* caches) {
    using namespace eval_steps;
    const KeySet& keys = pos->keys;
    PawnCacheEntry* E = cacheSlot<PawnCacheEntry>(caches->pawns, keys.pawnKey);
    PieceCacheEntry* W = cacheSlot<PieceCacheEntry>(caches->whitePieces, keys.whitePieceKey);
    PieceCacheEntry* B = cacheSlot<PieceCacheEntry>(caches->blackPieces, keys.blackPieceKey);
    if (E->check != checkOf(keys.pawnKey) || W->check != checkOf(keys.whitePieceKey) ||
        B->check != checkOf(keys.blackPieceKey))
        return evaluateFilling(pos, E, W, B);
    return combine(E, W, B, pos->nonPawnMaterial);
}

}  // namespace varno
