// Move list sorting by score: a quicksort that stops refining sub-ranges
// beginning beyond the fifth entry, so the five best moves come out in order
// and the rest is only partitioned.  The left part is sorted by recursion,
// the right part by iteration.
#include <utility>

#include "movegen/movegen.h"

namespace varno {

// Each search thread sorts its own lists.
thread_local Move* sortLimit = nullptr;

void sortMoves(Move* first, Move* last, int side) {
    sortLimit = first + 4;
    if (side > 0)
        sortDescending(first, last);
    else
        sortAscending(first, last);
}

void sortAscending(Move* lo, Move* hi) {
    if (hi < lo) return;
    for (;;) {
        if (hi->score < lo->score) std::swap(*lo, *hi);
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
            std::swap(*i, *j);
            ++i;
        }
        std::swap(*i, *hi);
        if (lo > sortLimit) return;
        if (i - lo >= 2) sortAscending(lo, i - 1);
        lo = i + 1;
        if (lo > sortLimit || hi - lo < 1) return;
    }
}

void sortDescending(Move* lo, Move* hi) {
    if (hi < lo) return;
    for (;;) {
        if (hi->score > lo->score) std::swap(*lo, *hi);
        if (hi - lo < 2) return;
        const float p = hi->score;
        Move* i = lo;
        Move* j = hi;
        for (;;) {
            while (i->score > p) ++i;
            do --j; while (p > j->score);
            if (i >= j) break;
            std::swap(*i, *j);
            ++i;
        }
        std::swap(*i, *hi);
        if (lo > sortLimit) return;
        if (i - lo >= 2) sortDescending(lo, i - 1);
        lo = i + 1;
        if (lo > sortLimit || hi - lo < 1) return;
    }
}

}  // namespace varno
