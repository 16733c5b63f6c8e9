// UCI's "position" command.
#pragma once

#include "position/position.h"

namespace varno {

void uciPositionCommand(char** args);
// Drops what the position command remembers of the last game set up, so
// that the next one sets up afresh.
void forgetUciGame();
// The legal move of the game position whose coordinate text is text (a
// promotion letter in either case); false when there is none.
bool findCoordinateMove(const char* text, Move* out);

}  // namespace varno
