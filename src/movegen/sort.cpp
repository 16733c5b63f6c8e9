// Move list sorting by score: a quicksort that stops refining sub-ranges
// that begin at or beyond the end of the front part to be ordered, so the
// best moves come out in order and the rest is only partitioned.  The left
// part is sorted by recursion, the right part by iteration.
#include <cstring>

#include "movegen/movegen.h"

namespace varno {

void sortMoves(Move* first, Move* end, int side, int ordered) {
    // The limit is kept inside the list: a shorter list is sorted whole.
    const Move* orderedEnd = first + (end - first < ordered ? end - first : ordered);
    if (side > 0)
        sortDescending(first, end, orderedEnd);
    else
        sortAscending(first, end, orderedEnd);
}

namespace {

// Swaps two move records as the 16 bytes they are: two loads and two
// stores, where a swap field by field reloads the fields one by one.
inline void swapMoves(Move* a, Move* b) {
    unsigned char t[sizeof(Move)];
    std::memcpy(t, a, sizeof(Move));
    std::memcpy(a, b, sizeof(Move));
    std::memcpy(b, t, sizeof(Move));
}

// The two directions on the inclusive range lo .. hi of at least one entry.
void sortUp(Move* lo, Move* const hi, const Move* orderedEnd) {
    for (;;) {
        if (hi->score < lo->score) swapMoves(lo, hi);
        if (hi - lo < 2) return;
        // The entry at lo is now no greater than the pivot, so the backward
        // scan stops at lo at the latest; the forward scan stops at hi.
        const float p = hi->score;
        Move* i = lo;
        Move* j = hi;
        for (;;) {
            while (i->score < p) ++i;
            do --j; while (p < j->score);
            if (i >= j) break;
            swapMoves(i, j);
            ++i;
        }
        swapMoves(i, hi);
        if (lo >= orderedEnd) return;
        if (i - lo >= 2) sortUp(lo, i - 1, orderedEnd);
        lo = i + 1;
        if (lo >= orderedEnd || hi - lo < 1) return;
    }
}

void sortDown(Move* lo, Move* const hi, const Move* orderedEnd) {
    for (;;) {
        if (hi->score > lo->score) swapMoves(lo, hi);
        if (hi - lo < 2) return;
        const float p = hi->score;
        Move* i = lo;
        Move* j = hi;
        for (;;) {
            while (i->score > p) ++i;
            do --j; while (p > j->score);
            if (i >= j) break;
            swapMoves(i, j);
            ++i;
        }
        swapMoves(i, hi);
        if (lo >= orderedEnd) return;
        if (i - lo >= 2) sortDown(lo, i - 1, orderedEnd);
        lo = i + 1;
        if (lo >= orderedEnd || hi - lo < 1) return;
    }
}

}  // namespace

void sortAscending(Move* first, Move* end, const Move* orderedEnd) {
    if (end - first > 1) sortUp(first, end - 1, orderedEnd);
}

void sortDescending(Move* first, Move* end, const Move* orderedEnd) {
    if (end - first > 1) sortDown(first, end - 1, orderedEnd);
}

}  // namespace varno
