// The opponent's moves (and moves typed in force or analyze mode).
#include <cstdio>

#include "front/front.h"
#include "position/position.h"
#include "search/search.h"

namespace varno {

void handleUserMove(const char* text) {
    Move move;
    if (!textToMove(text, &move, rootMoves, rootMovesEnd)) {
        printf("\nillegal move: %s\n", text);
        return;
    }
    // The engine is thinking on its own move: not the opponent's turn.
    if (!isSearchIdle() && settings.mode == MODE_NORMAL) return;

    stopSearchAndDrop();
    playGameMove(move);
    refreshGamePosition();
    timeStep();
    engineMovePending.store(true);
    if (settings.mode != MODE_FORCE) wakeSearch();
}

}  // namespace varno
