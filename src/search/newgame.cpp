// New game, set-up from a FEN text, and the refresh of everything that
// depends on the game position as a whole.
#include "eval/eval.h"
#include "movegen/movegen.h"
#include "position/position.h"
#include "search/newgame.h"

namespace varno {

Move rootMoves[MAX_MOVES];
Move* rootMovesEnd = rootMoves;
Move legalRootMoves[MAX_MOVES];
Move* legalRootMovesEnd = legalRootMoves;

// Rebuilds the root's piece-square tables (which also zeroes the base
// score), the list of the game position's moves and the legal ones among
// them, which typed moves are matched against.
void refreshGamePosition() {
    preprocessRoot(&position);
    rootMovesEnd = generateMoves(&position, rootMoves);
    legalRootMovesEnd = legalRootMoves;
    for (const Move* m = rootMoves; m < rootMovesEnd; m++)
        if (moveKeepsKingSafe(&position, *m)) *legalRootMovesEnd++ = *m;
}

// A text that cannot be set up gives a new game; the caller learns why from
// the result (the "setboard" command reports SETUP_ILLEGAL to the user).
int setupGameFromFen(const char* fen) {
    int result = setupFromFen(fen);
    // A game never reaches a position whose side to move could take the
    // other king; searching one would end at once with no move to play.
    if (result == SETUP_OK && kingAttacked(&position, -position.sideToMove)) result = SETUP_ILLEGAL;
    if (result != SETUP_OK) {
        setupStartPosition();
        return result;
    }
    refreshGamePosition();
    return SETUP_OK;
}

void setupStartPosition() {
    setupGameFromFen(START_FEN);
    preprocessRoot(&position);
    checkTableSymmetry(&position);
}

}  // namespace varno
