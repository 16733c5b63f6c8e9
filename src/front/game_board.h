// The game board: moves played and taken back.
#pragma once

#include "position/position.h"

namespace varno {

// Makes a move on the game board (the side to move changes, the position
// joins the repetition table); the caller refreshes the game position.
void playGameMove(Move move);
// Takes the last game move back: board, side to move and repetition table
// are as they were before playGameMove; the caller refreshes the game
// position.  Nothing happens at the last set-up.
void takeBackGameMove();

}  // namespace varno
