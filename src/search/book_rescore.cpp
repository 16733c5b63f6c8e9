// Rescoring the opening book: the book's walk is the book's own; the search
// of each end position is this one.
#include "book/book_file.h"
#include "book/book_minimax.h"
#include "movegen/movegen.h"
#include "position/position.h"
#include "search/book_rescore.h"
#include "search/iterate.h"
#include "search/newgame.h"
#include "search/threads.h"
#include "search/timeman.h"

namespace varno {

float searchBookLeaf(Position* pos) {
    beginSearch(DEFAULT_ROOT_OPTIONS);
    iterate(BOOK_LEAF_DEPTH);
    float score = mainSearch.bestScore;
    // No move and not in check: stalemate, a draw rather than a lost king.
    if (isNoMove(mainSearch.bestMove) && !kingAttacked(pos, pos->sideToMove)) score = 0.0f;
    refreshGamePosition();
    return score;
}

void rescoreBook() {
    softTimeLimit = 0;            // leaf searches run to their depth
    hardTimeLimit = 0;
    bookDisabled = true;          // and do not answer from the book
    rewriteBook(searchBookLeaf);
    // The leaf searches left the root tables and the list of typed-move
    // candidates to the last leaf: rebuild them for the game position.
    refreshGamePosition();
}

}  // namespace varno
