// Time management: the clocks, the limits of the running search and node
// time ("nps").
#pragma once

#include <atomic>
#include <cstdint>

#include "position/relaxed_atomic.h"
#include "search/threads.h"

namespace varno {

// Wall-clock microseconds since the epoch.
int64_t clockMicros();
extern RelaxedAtomic<int64_t> remainingTime[3];
extern RelaxedAtomic<int32_t> movesToGo[3];
extern RelaxedAtomic<int> runningClock;
// Atomic because a ponder hit gives the running search the engine's clock:
// the main thread moves the start and sets the limits while it searches.
extern std::atomic<int64_t> softTimeLimit, hardTimeLimit, searchStartTime;
// The start of the search as its thinking lines count their time: taken
// with searchStartTime, but a ponder hit moves only searchStartTime, so the
// lines after a hit go on counting the work they show from its start.
extern std::atomic<int64_t> thinkingStartTime;
extern RelaxedAtomic<double> lastClockReading;     // clockMicros at the last timeStep, 0.0 before
void resetClocks();
void timeStep();
// timeStep with the side whose clock starts given, for a step taken while a
// search owns the position (a ponder hit).
void timeStepForSide(int side);


// Node time ("nps").
// The node rate of the running search: settings.nodeRate for the game's
// searches, which the search thread copies before each one, and 0 (the
// wall clock) for the benchmark, test-suite and book commands.
extern int64_t searchNodeRate;
// On node time, the deadline the move time guard sets the running game
// search, as the count of nodes at which it passes (0: none).  The guard
// cannot count the search's nodes from the main thread, so the search
// watches it itself: at its time poll, and in the quiescence search, one of
// which can run for thousands of nodes between two polls.
extern RelaxedAtomic<uint64_t> searchNodeDeadline;
// True, with the stop raised, once the node deadline has
// passed.  Node time is searched by one thread.
inline bool nodeDeadlinePassed(SearchRecord* t) {
    const uint64_t deadline = searchNodeDeadline;
    if (deadline == 0 || t->moves + t->qMoves <= deadline) return false;
    raiseSearchStop();
    return true;
}
// charges the clocks with it in place of the wall clock.
extern RelaxedAtomic<int64_t> nodeTimeSpent;
// nodes searched at rate nodes per second, in microseconds, and the nodes
// of micros microseconds (none for a time of 0 or less).
int64_t nodeTime(uint64_t nodes, int64_t rate);
uint64_t nodesInTime(int64_t micros, int64_t rate);
// The time the running search has used, in microseconds: on the wall clock
// since searchStartTime, or the thread's nodes on node time (a search on
// node time runs on one thread).
int64_t searchElapsed(const SearchRecord* t = &mainSearch);
// The hard test of the time poll: the hard limit and its allowance, or the
// node deadline, has passed.
bool hardTimeUp(SearchRecord* t = &mainSearch);
// "nps": the game's clocks run on node time at rate nodes per second (0:
// the wall clock again); the next time step charges only what comes after.
void setNodeRate(int64_t rate);

}  // namespace varno
