// The search thread and its control from the main thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "position/relaxed_atomic.h"

namespace varno {

// Written by one thread, polled by the other.
extern std::atomic<bool> searchThreadStarted;
extern std::atomic<bool> searchFinished;
extern std::atomic<bool> engineMovePending;
// False (the reason printed) when the thread cannot be created.
bool startSearchThread();
bool isSearchIdle();
// Stops a running search; its result stays, to be announced as usual.  A
// wake-up the search thread has not taken up yet is held back instead: true
// then, and the caller, done with the position, gives it back with
// wakeSearch, so that the search it asked for still runs.
bool stopSearch();
// Stops the search and drops its result, a wake-up not taken up yet and a
// finished result still waiting to be announced: for the commands that
// change the game or the mode.
void stopSearchAndDrop();
// As stopSearchAndDrop, for a command that leaves the game position the
// search works on (a move, a takeback, a new game or set-up, leaving
// analysis).  In xboard analyze mode the stopped search prints no further
// thinking line: the GUI has moved on, and a line about the old position
// would not fit its board.
void stopSearchLeavingGame();
// Ends the search now, a wake-up not taken up yet included (that search
// starts and is stopped at once, so a book move is still found), and takes
// its result: for an answer that is due at once (UCI's "bestmove").
void finishSearch();
// logNote: the line the game log writes before the search's diagram (a
// ponder search's expected reply); none for other searches.
void wakeSearch(const char* logNote = nullptr);
// wakeSearch for a Move Now whose search stopSearch held back before it
// started: that search runs its first iteration only.
void wakeSearchToMoveNow();
// The game plies below the position of the last search woken: what the main
// thread may know of the undo stack while that search owns the position.
extern int searchRootPly;
// The side to move of the game, also while a search owns the position.
int gameSideToMove();
void* searchThreadMain(void* unused);
// Maximal depth, 1/256 ply, of the search thread's root searches (64 plies
// unless a UCI "go depth" asks for less); set while the thread is idle.
extern int searchThreadDepth;
// The game's ply limit ("sd 1" to "sd 63", GUI strength levels): the
// search thread's searches of the game end after the iteration of that
// many plies; 0 for none.  Apart from searchDepth, the depth of the
// benchmark and test searches.
extern RelaxedAtomic<int32_t> gamePlyLimit;

}  // namespace varno
