// Pondering: the expected reply searched on the opponent's time.
#pragma once

#include <cstdint>

#include "position/position.h"
#include "search/iterate.h"

namespace varno {

// With ponder set ("hard"), after the engine's move in normal mode the reply
// the search expects is made on the board and searched on the opponent's
// time.  The opponent playing that reply turns the running search into the
// engine's own; any other move, and every command that starts a search or
// changes the mode or the position, takes the reply back first.  The search
// thread protocol stays as it is: the ponder search is an ordinary search
// woken without engineMovePending and without time limits.
struct PonderState {
    bool active;                      // the expected reply is on the board
    Move reply;
    int32_t engineSide;               // to move after the reply
    // The game's moves before the reply: the opponent's move text is
    // matched against these while the reply is on the board.
    Move opponentMoves[MAX_MOVES];
    Move* opponentMovesEnd;
    float previousBestScore;          // the search's, from before the ponder search
};
extern PonderState ponderState;
// The reply of the opponent that the finished search expects, with the
// engine's move already on the board: the second move of the search's
// principal variation, read from the transposition table as the thinking
// output reads it.  False when there is none: a book move (nothing was
// searched), no table entry, a stored move that is no legal move here, a
// reply into the book, or a game too long to take the reply back.
bool findExpectedReply(Move* reply);
// After the engine's move in normal mode with ponder set, and not on node
// time: makes the expected reply on the board and starts the ponder search.
void startPondering();
// Wakes the search on the board's position as a search on the opponent's
// time: both time limits lifted, engineMovePending clear, no move time guard.
void startPonderSearch();
// The opponent's move is the one pondered on: the search's start moves to
// now, the clocks step and give the engine's limits, and its result is to
// be played.  A ponder search that has already ended complete is played at
// once; one cut short searches again.
void ponderHit();
// Stops the ponder search, drops its result and takes the reply back (the
// search's previous best score too).  Nothing happens when not pondering.
void stopPondering();
// The opponent played another move than the expected reply: as
// stopPondering, and the game log says so.
void ponderMiss(Move played);

}  // namespace varno
