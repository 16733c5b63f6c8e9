// Takeback: "undo" takes back one ply, "remove" two (one move of each side,
// the opponent then being on move again).  Nothing goes back past the last
// set-up; a takeback that would is refused and changes nothing.
#include <cstdio>

#include "front/commands_game.h"
#include "front/commands_takeback.h"
#include "front/game_board.h"
#include "front/ponder.h"
#include "front/search_thread.h"
#include "position/position.h"
#include "position/settings.h"
#include "search/newgame.h"

namespace varno {

// The game's plies since the set-up; a pondered reply on the board is no
// part of the game yet.  A running search owns the undo stack: its root's
// count was taken when it was woken.
static int gamePlies() {
    int plies = isSearchIdle() ? gamePly(&position) : searchRootPly;
    return plies - (ponderState.active ? 1 : 0);
}

static char** takeBack(const char* word, int plies) {
    if (gamePlies() < plies) {
        printf("\nError (no move to take back): %s\n", word);
        return nullptr;
    }
    stopPondering();
    stopSearchLeavingGame();
    engineMovePending.store(false);
    for (int i = 0; i < plies; i++) takeBackGameMove();
    refreshGamePosition();
    if (settings.mode == MODE_ANALYZE) restartAnalysis();
    return nullptr;
}

char** undoCommand(char**) { return takeBack("undo", 1); }

char** removeCommand(char**) { return takeBack("remove", 2); }

}  // namespace varno
