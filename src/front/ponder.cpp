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
#include <cstdio>

#include "book/book_file.h"
#include "book/book_probe.h"
#include "book/polyglot_book.h"
#include "front/game_board.h"
#include "front/move_time_guard.h"
#include "front/ponder.h"
#include "front/search_thread.h"
#include "position/position.h"
#include "position/relaxed_atomic.h"
#include "position/settings.h"
#include "search/gamelog.h"
#include "search/iterate.h"
#include "search/newgame.h"
#include "search/thinking.h"
#include "search/threads.h"
#include "search/timeman.h"

namespace varno {

PonderState ponderState = {};

// The book answers such a position at once, so pondering it gains nothing,
// and the book's random choice made for nothing would change the engine's
// later book moves.
static bool leadsIntoBook(const Move& m) {
    if (bookDisabled || position.chess960) return false;
    Move list[MAX_MOVES];
    makeMove(&position, m);
    position.sideToMove = -position.sideToMove;
    bool inBook = polyglotHasMove(&position) || bookMoves(&position, list) != list;
    position.sideToMove = -position.sideToMove;
    unmakeMove(&position);
    return inBook;
}

bool findExpectedReply(Move* reply) {
    // A book move leaves Pos at 0: the table holds an older search's tree.
    if (mainSearch.Pos == 0) return false;
    // At the end of the undo stack the reply would rebase the game, and
    // could then not be taken back.
    if (gamePly(&position) + 1 >= MAX_GAME_PLIES) return false;
    // The first move of the variation of the position after the engine's
    // move: the second of the search's.
    Move line[1];
    if (tableVariation(line, 1) != 1 || leadsIntoBook(line[0])) return false;
    *reply = line[0];
    return true;
}

// The game log marks the ponder search with the reply it expects.
void startPonderSearch() {
    softTimeLimit = 0;
    hardTimeLimit = 0;
    char note[GAME_LOG_NOTE_ROOM];
    snprintf(note, sizeof note, "ponder search on the expected reply %s", moveToText(ponderState.reply));
    wakeSearch(note);
    disarmMoveTimeGuard();
}

// A game on node time is the same game at every run only without
// pondering: a ponder search would make the engine's moves depend on how
// long the opponent thinks.
void startPondering() {
    if (!settings.ponder || settings.mode != MODE_NORMAL || ponderState.active) return;
    if (settings.nodeRate != 0) return;
    Move reply;
    if (!findExpectedReply(&reply)) return;
    ponderState.opponentMovesEnd =
        std::copy(legalRootMoves, legalRootMovesEnd, ponderState.opponentMoves);
    ponderState.reply = reply;
    ponderState.previousBestScore = mainSearch.previousBestScore;
    playGameMove(reply);
    refreshGamePosition();
    ponderState.engineSide = position.sideToMove;
    ponderState.active = true;
    // The GUI reads the thinking lines from the game position, where the
    // opponent is to move: they begin with the reply.
    variationLead = VariationLead{reply, ponderState.opponentMoves, ponderState.opponentMovesEnd};
    variationLeadShown.store(true);
    startPonderSearch();
}

// The running search reads the start time and the limits at its time tests:
// the start moves first, so that the new limits are never measured from the
// start of the ponder search.  Its thinking lines go on counting time from
// that start (thinkingStartTime stays), as their node counts do, and no
// longer show the reply: the game position is now the searched one.
void ponderHit() {
    ponderState.active = false;
    variationLeadShown.store(false);
    if (!isSearchIdle()) {
        searchStartTime = clockMicros();
        timeStepForSide(ponderState.engineSide);   // the board is the search's now
        engineMovePending.store(true);
        armMoveTimeGuard();
        return;
    }
    // The ponder search has ended by itself: a mate, a single legal move or
    // its full depth is the engine's move as it stands; a search cut short
    // (stopped) starts again with the engine's limits.
    // XBoard takes the score and depth of the engine's move from the lines
    // that come after the opponent's: the ended search's last line goes out
    // again, read from the game position.
    timeStep();
    engineMovePending.store(true);
    if (!mainSearch.stopped) {
        if (!isNoMove(mainSearch.bestMove))
            postThinking(mainSearch.bestMove, mainSearch.bestScore, reportedDepth(&mainSearch));
        searchFinished.store(true);
    } else {
        wakeSearch();
    }
}

void ponderMiss(Move played) {
    if (!ponderState.active) return;
    stopPondering();
    // The search thread is idle: the log is the main thread's now.
    if (!gameLogEnabled || gameLogFile == nullptr) return;
    char expected[GAME_LOG_NOTE_ROOM];
    snprintf(expected, sizeof expected, "%s", moveToText(ponderState.reply));
    fprintf(gameLogFile, "ponder miss: %s was played, not %s\n", moveToText(played), expected);
}

void stopPondering() {
    if (!ponderState.active) return;
    ponderState.active = false;
    // The search's last line would report on the reply taken back.
    silenceThinking();
    stopSearchAndDrop();
    thinkingSilenced.store(false);
    variationLeadShown.store(false);
    takeBackGameMove();
    refreshGamePosition();
    mainSearch.previousBestScore = ponderState.previousBestScore;
}

}  // namespace varno
