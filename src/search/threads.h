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
// searches from firstDepth (or the first depth past it that is not
// crowded, nextHelperDepth) up to maxDepth.
void startHelpers(int threads, const Move* first, const Move* last, int firstDepth, int maxDepth);
// Raises the stop and waits until no helper searches.
void stopHelpers();
// A helper's evaluation caches are this fraction of the game's (1/4).
constexpr uint64_t HELPER_CACHE_FRACTION = 4;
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

// What the threads of the running search tell each other about their
// iterations.  Every thread counts itself in at the depth it searches while
// it searches it; a thread that searched a depth through says so (a helper
// with its best move and score), and once any thread has searched the
// search's maximal depth through, the search is done.
void enterIteration(int depth);
void leaveIteration(int depth);
// A thread has searched this depth through.
void iterationCompleted(int depth);
// True when some thread of the running search has searched this depth
// (1/256 ply) through.
bool depthCompleted(int depth);
// The depth a helper that has finished the iteration at
// depth searches next: the next one no thread has completed, past those
// that half the threads or more already search; above maxDepth when none
// is left.
int nextHelperDepth(int depth, int maxDepth);

// A helper's deepest iteration searched through, and its best move and
// score there (depth 0: none).
struct HelperResult {
    int depth;
    Move move;
    float score;
};
// A search of more than one thread with one line may play a helper's
// result; the helper that completes its maximal depth then ends it.
bool mayPlayHelperResults(int threads, int lines);
// The best-thread choice: the main search plays a helper's result rather
// than its own when more than one thread searched, with one line, and the
// helper searched a depth through that the main search did not.
bool preferHelperResult(int threads, int lines, int mainCompletedDepth, const HelperResult& result);
// After the helpers have stopped: the main search takes up the deepest
// helper result when preferHelperResult says so (its move, score, lines
// and depth; a result at maxDepth makes the search one done, not
// stopped).  True when it did.
bool takeHelperResult(SearchRecord* s, int maxDepth);

}  // namespace varno
