// The opponent's moves (and moves typed in force or analyze mode).
#include <cstdio>

#include "front/game_board.h"
#include "front/ponder.h"
#include "front/search_thread.h"
#include "front/user_move.h"
#include "position/position.h"
#include "position/settings.h"
#include "search/newgame.h"
#include "search/timeman.h"

namespace varno {

bool handleUserMove(const char* text) {
    // While the expected reply is on the board, the game position is the
    // one before it.
    const bool pondering = ponderState.active;
    const Move* first = pondering ? ponderState.opponentMoves : legalRootMoves;
    const Move* last = pondering ? ponderState.opponentMovesEnd : legalRootMovesEnd;
    Move move;
    if (!textToMove(text, &move, first, last)) {
        printf("\nillegal move: %s\n", text);
        return false;
    }
    if (pondering) {
        if (sameMove(move, ponderState.reply)) {
            ponderHit();
            return true;
        }
        ponderMiss(move);
    } else if (!isSearchIdle() && settings.mode == MODE_NORMAL) {
        // The engine is thinking on its own move: not the opponent's turn.
        return true;
    }

    stopSearchLeavingGame();
    playGameMove(move);
    refreshGamePosition();
    timeStep();
    engineMovePending.store(true);
    if (settings.mode != MODE_FORCE) wakeSearch();
    return true;
}

}  // namespace varno
