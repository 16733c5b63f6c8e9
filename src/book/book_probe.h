// The book moves of a position and the root search's choice among them.
#pragma once

#include "position/position.h"

namespace varno {

Move* bookMoves(Position* pos, Move* list);
Move chooseBookMove(Move* list, Move* end);

// The root search's book move: the Polyglot book's first, then the own
// book's.  When [allowedFirst, allowedLast) holds moves, only those are
// played (UCI's "go searchmoves").  False when neither book has one, and
// always in a Chess960 position.
bool chooseRootBookMove(Position* pos, const Move* allowedFirst, const Move* allowedLast,
                        Move* out);

}  // namespace varno
