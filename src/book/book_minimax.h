// Book minimax: rescoring every line of the own book.
#pragma once

#include <cstdint>

#include "book/book_file.h"
#include "position/position.h"
#include "position/units.h"

namespace varno {

// Depth of the search at each end position of the book, 1/256 ply: four
// plies and the quiescence search, a fraction of a second per end position,
// so a book of a few thousand positions is rescored in a minute or two.
constexpr int BOOK_LEAF_DEPTH = 4 * ONE_PLY;
constexpr uint32_t POSITION_TABLE_SLOTS = 1u << 21;

// Scores of the positions scored so far in this run, keyed like the book.
extern BookEntry positionTable[POSITION_TABLE_SLOTS];
extern uint32_t positionTableUsed;
// Room of the output buffer of the current walk (2 * bookCount).
extern int64_t bookOutputRoom;
// End positions reached in the current walk (the "endpoints" of the leaf line).
extern int bookLeafCount;
// Set when the position table is full: the walk unwinds without scoring more.
extern bool bookWalkStopped;

// The value, for its side to move, of a position where the book ends: a
// search of it, which the caller hands the walk (the search sits above the
// book).  The walk has made the book line on the game position.
using BookLeafSearch = float (*)(Position* pos);
// The value of the position for its side to move, by negamax over its book
// moves and the leaf searches below them; every position scored is
// appended to out.
float bookMinimax(Position* pos, BookEntry* out, int64_t* written, BookLeafSearch search);
// "minmaxbook": rescores every line of the loaded book from the game
// position and writes the book to REWRITTEN_BOOK_FILE_NAME.
void rewriteBook(BookLeafSearch search);

}  // namespace varno
