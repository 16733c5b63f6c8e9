// Book probe: which moves of a position lead into the book, the random
// choice among the best of them, and the root search's book move.
#include <cstdlib>

#include "book/book_file.h"
#include "book/book_probe.h"
#include "book/polyglot_book.h"
#include "movegen/movegen.h"
#include "position/position.h"
#include "position/settings.h"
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

static bool allowed(const Move& m, const Move* first, const Move* last) {
    if (first == last) return true;
    for (const Move* a = first; a < last; a++)
        if (sameMove(m, *a)) return true;
    return false;
}

bool chooseRootBookMove(Position* pos, const Move* allowedFirst, const Move* allowedLast,
                        Move* out) {
    // Both books are of standard chess: a Chess960 game plays none of them,
    // not even from the standard arrangement.
    if (pos->chess960) return false;
    if (polyglotBookInUse()) {
        PolyglotMove polyglot[MAX_MOVES];
        int count = 0;
        const int found = polyglotMoves(pos, polyglot);
        for (int i = 0; i < found; i++)
            if (allowed(polyglot[i].move, allowedFirst, allowedLast)) polyglot[count++] = polyglot[i];
        if (choosePolyglotMove(polyglot, count, out)) return true;
    }
    Move list[MAX_MOVES];
    Move* end = bookMoves(pos, list);
    Move* kept = list;
    for (Move* m = list; m < end; m++)
        if (allowed(*m, allowedFirst, allowedLast)) *kept++ = *m;
    if (kept == list) return false;
    *out = chooseBookMove(list, kept);
    return true;
}

}  // namespace varno
