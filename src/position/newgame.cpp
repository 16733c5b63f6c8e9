// New game and root refresh.
#include "position/position.h"

namespace varno {

const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
Move rootMoves[MAX_MOVES];
Move* rootMovesEnd = rootMoves;
void setupStartPosition() {}
int setupGameFromFen(const char*) { return 0; }
void refreshGamePosition() {}

}  // namespace varno
