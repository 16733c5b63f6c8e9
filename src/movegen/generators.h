// The two colour generators behind generateMoves (those behind
// generateCaptures are inline, in capture_lists.h).
#pragma once

#include "position/position.h"

namespace varno {

Move* generateWhiteMoves(Position* pos, Move* out);
Move* generateBlackMoves(Position* pos, Move* out);
// Chess960 castling of one colour (castling960.cpp), for the colour
// generators; s is the running score and stamp the mover's check stamp.
Move* generateWhiteCastling960(const Position* pos, Move* out, double s, int32_t stamp);
Move* generateBlackCastling960(const Position* pos, Move* out, double s, int32_t stamp);

}  // namespace varno
