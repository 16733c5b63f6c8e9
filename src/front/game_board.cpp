// Moves played on the game board, by the opponent or by the engine.
#include "front/front.h"
#include "position/position.h"
#include "search/search.h"

namespace varno {

constexpr int POSITION_LINE_ROOM = 128;

// The undo stack holds MAX_GAME_PLIES game plies below the room a search
// needs.  A longer game goes on from its current position set up afresh:
// the board, side, castling rights and en-passant square stay; the plies
// before it are forgotten (for repetitions too).
static Move rebaseGame(Move move) {
    char line[POSITION_LINE_ROOM];
    positionLine(&position, line);
    setupGameFromFen(line);
    for (const Move* m = rootMoves; m < rootMovesEnd; m++)
        if (sameMove(*m, move)) return *m;
    return move;
}

void playGameMove(Move move) {
    if (gamePly(&position) >= MAX_GAME_PLIES) move = rebaseGame(move);
    makeMove(&position, move);
    position.sideToMove = -position.sideToMove;
    repetitionAdd(&position);
}

}  // namespace varno
