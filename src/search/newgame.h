// New game and the refresh of the game position.
#pragma once

#include "position/position.h"

namespace varno {

// The refresh rebuilds what depends on the game position as a whole: the
// root's piece-square tables and the list of the position's moves.
extern Move rootMoves[MAX_MOVES];
extern Move* rootMovesEnd;
// The legal moves of rootMoves, in its order: what the opponent's moves are
// read against, so that a move leaving the mover's king in check is refused
// and a text is unambiguous when only one of its moves is legal.
extern Move legalRootMoves[MAX_MOVES];
extern Move* legalRootMovesEnd;
void setupStartPosition();
// SETUP_OK, or a failure code after which the position is a new game.
int setupGameFromFen(const char* fen);
void refreshGamePosition();

}  // namespace varno
