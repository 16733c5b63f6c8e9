// Pondering: thinking on the opponent's time about the reply the last
// search expects.
//
// The ponder search is an ordinary search of the search thread, woken on the
// position after the expected reply with both time limits at 0 (none) and
// without engineMovePending, so the input loop does not play its result.
// When the opponent then plays that reply, the main thread gives the running
// search the engine's clock: its start time becomes the moment of the move,
// timeStep derives the limits, and engineMovePending makes its result the
// engine's move.  The search keeps everything it has searched so far (its
// table, its iteration, its counters).  Any other move, or a command that
// starts a search or changes the mode or the position, stops the search and
// takes the reply back, leaving the game as it was before the reply.
#include <algorithm>

#include "book/book.h"
#include "front/front.h"
#include "front/move_time_guard.h"
#include "movegen/movegen.h"
#include "position/position.h"
#include "search/search.h"

namespace varno {

PonderState ponderState = {};

static const Move* findGameMove(const Move& m) {
    for (const Move* g = rootMoves; g < rootMovesEnd; g++)
        if (sameMove(*g, m)) return g;
    return nullptr;
}

static bool leavesKingAttacked(const Move& m) {
    makeMove(&position, m);
    bool attacked = kingAttacked(&position, position.sideToMove);
    unmakeMove(&position);
    return attacked;
}

// The book answers such a position at once, so pondering it gains nothing,
// and the book's random choice made for nothing would change the engine's
// later book moves.
static bool leadsIntoBook(const Move& m) {
    if (bookDisabled) return false;
    Move list[MAX_MOVES];
    makeMove(&position, m);
    position.sideToMove = -position.sideToMove;
    bool inBook = bookMoves(&position, list) != list;
    position.sideToMove = -position.sideToMove;
    unmakeMove(&position);
    return inBook;
}

bool findExpectedReply(Move* reply) {
    // A book move leaves Pos at 0: the table holds an older search's tree.
    if (Pos == 0) return false;
    // At the end of the undo stack the reply would rebase the game, and
    // could then not be taken back.
    if (gamePly(&position) + 1 >= MAX_GAME_PLIES) return false;
    const HashEntry* entry = hashProbe(&position);
    if (entry == nullptr) return false;
    const Move* found = findGameMove(storedMove(entry));
    if (found == nullptr || leavesKingAttacked(*found) || leadsIntoBook(*found)) return false;
    *reply = *found;
    return true;
}

void startPonderSearch() {
    softTimeLimit = 0;
    hardTimeLimit = 0;
    wakeSearch();
    disarmMoveTimeGuard();
}

void startPondering() {
    if (!settings.ponder || settings.mode != MODE_NORMAL || ponderState.active) return;
    Move reply;
    if (!findExpectedReply(&reply)) return;
    ponderState.opponentMovesEnd = std::copy(rootMoves, rootMovesEnd, ponderState.opponentMoves);
    ponderState.reply = reply;
    ponderState.previousBestScore = previousBestScore;
    playGameMove(reply);
    refreshGamePosition();
    ponderState.engineSide = position.sideToMove;
    ponderState.active = true;
    startPonderSearch();
}

// The running search reads the start time and the limits at its time tests:
// the start moves first, so that the new limits are never measured from the
// start of the ponder search.
void ponderHit() {
    ponderState.active = false;
    if (!isSearchIdle()) {
        searchStartTime = clockMicros();
        timeStepForSide(ponderState.engineSide);   // the board is the search's now
        engineMovePending.store(true);
        armMoveTimeGuard();
        return;
    }
    // The ponder search has ended by itself: a mate, a single legal move or
    // its full depth is the engine's move as it stands; a search cut short
    // (the abort flag is left raised) starts again with the engine's limits.
    timeStep();
    engineMovePending.store(true);
    if (abortSearch.load() == 0)
        searchFinished.store(true);
    else
        wakeSearch();
}

void stopPondering() {
    if (!ponderState.active) return;
    ponderState.active = false;
    stopSearchAndDrop();
    takeBackGameMove();
    refreshGamePosition();
    previousBestScore = ponderState.previousBestScore;
}

}  // namespace varno
