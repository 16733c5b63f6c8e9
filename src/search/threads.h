// The search threads: the one stop they all poll, the start of a search of
// the main record, and the helpers that search the root beside it.
#pragma once

#include <atomic>
#include <cstdint>

#include "eval/eval.h"
#include "position/position.h"
#include "position/relaxed_atomic.h"
#include "search/search_record.h"

namespace varno {

// The one stop of the running search, polled by every search thread, main
// search and helpers alike: armed by beginSearch, raised by raiseSearchStop
// (a stop from another thread, a time-out, a node budget, the end of the
// main search, which stops its helpers with it).
extern std::atomic<uint8_t> searchStop;
inline bool stopRaised() { return searchStop.load(std::memory_order_relaxed) != 0; }
inline void raiseSearchStop() { searchStop.store(1, std::memory_order_relaxed); }
// The nodes of the running search (or of the last one), its helpers'
// included: what the thinking lines and UCI's info report.
uint64_t searchNodes();
// A search of the main record starts: the stop armed, the options given
// (with their node budget), its counters at 0, the game's caches, no lines,
// no best move, no helper yet.  Called where a search is begun, before it
// can be stopped: by the search thread's wake-up, under its lock, and by the
// commands that search on the main thread.
void beginSearch(const RootOptions& options);
// The root search starts threads - 1 helpers (creating the threads it does
// not have yet) on copies of the main search's position, prepared for the
// search, each with its own copy of the root moves [first, last), and
// stops them when it ends, waiting until none searches any more.  A helper
// searches from firstDepth plus one or two plies up to maxDepth.
void startHelpers(int threads, const Move* first, const Move* last, int firstDepth, int maxDepth);
// Raises the stop and waits until no helper searches.
void stopHelpers();
// Helpers in the running (or last) search.
int searchHelpers();
// Helpers the last search that prepared all it could wanted and could not
// have: no thread, or not even the smallest of a helper's caches (such a
// helper does not search).  0 when it had them all.
int missingHelpers();
// The nodes (moves + qMoves) helper i searched in the last search; only
// while no search runs.
uint64_t helperNodes(int i);
// Ends the helper threads beyond threads - 1 and frees their caches (the
// thread count was lowered).  Only while no search runs.
void keepHelpers(int threads);

}  // namespace varno
