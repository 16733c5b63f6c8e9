// Book probe: which moves of a position lead into the book, and the random
// choice among the best of them.
#include <cstdlib>

#include "book/book.h"
#include "front/front.h"
#include "movegen/movegen.h"
#include "position/units.h"

namespace varno {

Move* bookMoves(Position* pos, Move* list) {
    // The book stores no moves, so the generator's check flags are all a
    // book move carries.  Outside a search the check maps hold stale marks;
    // with both stamps at 1 no mark matches and no move claims a check.
    pos->whiteCheckStamp = 1;
    pos->blackCheckStamp = 1;
    Move* end = generateMoves(pos, list);
    Move* kept = list;
    // Kept moves stay in generated order; the rest are squeezed out.
    for (Move* m = list; m < end; ++m) {
        makeMove(pos, *m);
        const BookEntry* entry = findBookEntry(bookKey(pos, pos->sideToMove));
        unmakeMove(pos);
        if (!entry) continue;
        *kept = *m;
        kept->score = entry->score;
        ++kept;
    }
    return kept;
}

Move chooseBookMove(Move* list, Move* end) {
    int count = static_cast<int>(end - list);
    if (count <= 0) return Move{};      // no book move: none to choose
    float best = -MATE_BOUND;
    float trueBest = list[0].score;
    for (Move* m = list; m < end; ++m) {
        if (m->score > best) best = m->score;
        if (m->score > trueBest) trueBest = m->score;
    }
    // When every move is worse than the floor by more than the margin the
    // floor would accept none of them: take the true best instead.
    if (trueBest < best - settings.scoreMargin) best = trueBest;
    bool any = false;
    for (Move* m = list; m < end; ++m) any = any || m->score >= best - settings.scoreMargin;
    if (!any) return list[0];      // scores that compare with nothing (NaN)
    // Every move within the margin of the best is equally likely.
    for (;;) {
        int k = std::rand() % count;
        if (list[k].score >= best - settings.scoreMargin) return list[k];
    }
}

}  // namespace varno
