// The two colour generators behind generateMoves and generateCaptures.
#pragma once

#include "position/position.h"

namespace varno {

Move* generateWhiteMoves(Position* pos, Move* out);
Move* generateBlackMoves(Position* pos, Move* out);
Move* generateWhiteCaptures(Position* pos, Move* out);
Move* generateBlackCaptures(Position* pos, Move* out);

}  // namespace varno
