// Rescoring the opening book: the book minimax with the search at the end
// positions of the book.
#pragma once

#include "position/position.h"

namespace varno {

// The leaf search of the book minimax: a BOOK_LEAF_DEPTH search of the
// position on the board, its value for the side to move (a stalemate 0).
float searchBookLeaf(Position* pos);
// "minmaxbook": the leaf searches run to their depth, with no time limit
// and without the book; the game position is refreshed after the walk.
void rescoreBook();

}  // namespace varno
