// The search thread and the small protocol between it and the main thread.
//
// One mutex guards the search thread's state: idle (waiting on searchWake),
// woken (a search requested, not yet taken up) or searching.  The thread
// holds the mutex only to change that state, never during a search, so the
// main thread may always take it: a wake-up can never miss the thread, and
// a stop can always tell a search that has not started from one that runs.
// Both condition variables and the mutex are statically initialised POSIX
// objects: they have no destructors, so exit() with the thread parked on a
// condition variable cannot hang in a destructor.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <pthread.h>

#include "front/commands_settings.h"
#include "front/game_log_control.h"
#include "front/input_loop.h"
#include "front/move_time_guard.h"
#include "front/search_thread.h"
#include "front/strength.h"
#include "front/uci.h"
#include "position/position.h"
#include "position/relaxed_atomic.h"
#include "position/settings.h"
#include "position/units.h"
#include "search/gamelog.h"
#include "search/iterate.h"
#include "search/multipv.h"
#include "search/thinking.h"
#include "search/threads.h"
#include "search/timeman.h"

namespace varno {

std::atomic<bool> searchThreadStarted{false};
std::atomic<bool> searchFinished{false};
std::atomic<bool> engineMovePending{false};
int searchRootPly = 0;
int searchRootSide = 1;

enum SearchState { SEARCH_IDLE, SEARCH_WOKEN, SEARCH_RUNNING };

// Lock order: searchMutex before the helpers' helperMutex (the wake-up
// begins the search record, which sets the helper count, under
// searchMutex); no thread is joined while searchMutex is held.
static pthread_mutex_t searchMutex = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t searchWake = PTHREAD_COND_INITIALIZER;    // idle -> woken
static pthread_cond_t searchMoved = PTHREAD_COND_INITIALIZER;   // woken -> running -> idle
static SearchState searchState = SEARCH_IDLE;                    // under searchMutex
// The clocks are set afresh at the first search of the run.
static bool firstWakeDone = false;

int searchThreadDepth = MAX_SEARCH_PLIES * ONE_PLY;
RelaxedAtomic<int32_t> gamePlyLimit = 0;
// A Move Now that came before its search had started: that search ends
// after its first iteration, so that the move is played at once and still
// comes from a search.  Set by wakeSearchToMoveNow, kept while the wake-up
// is held back, taken up (and cleared) with the wake-up, cleared when the
// wake-up is dropped.  Under searchMutex.
static bool moveNowPending = false;

// A ply limit ends the search after the iteration of that many plies; a
// limit of one ("sd 1", UCI's "go depth 1") is a single iteration of one ply.
// A Move Now's search is the first iteration alone.
static void searchGame(bool firstIterationOnly) {
    const int32_t limit = gamePlyLimit;
    int depth = limit > 0 ? std::min(searchThreadDepth, limit * ONE_PLY) : searchThreadDepth;
    if (firstIterationOnly) depth = std::min(depth, FIRST_ITERATION_DEPTH);
    iterate(depth, std::min(depth, FIRST_ITERATION_DEPTH));
}

// Fewer threads than asked for (the machine had no thread or no memory
// for the others) is said once, before the search's result, and again
// only when the shortfall changes.
static void sayMissingHelpers(int threads) {
    static int said = 0;
    const int missing = missingHelpers();
    if (missing == said) return;
    said = missing;
    if (missing == 0) return;
    if (uciMode)
        printf("info string only %d of %d threads search: no memory for more\n", threads - missing, threads);
    else
        printf("\nonly %d of %d threads search: no memory for more\n", threads - missing, threads);
}

// One search of the game, on node time after "nps": the node time it has
// searched joins the game's, which the clocks are charged with.
static void runGameSearch(bool firstIterationOnly) {
    searchNodeRate = settings.nodeRate;
    searchGame(firstIterationOnly);
    sayMissingHelpers(mainSearch.options.threads);
    if (searchNodeRate != 0) nodeTimeSpent += nodeTime(mainSearch.moves + mainSearch.qMoves, searchNodeRate);
    searchNodeRate = 0;
    searchNodeDeadline = 0;
}

void* searchThreadMain(void*) {
    pthread_mutex_lock(&searchMutex);
    resetClocks();
    searchThreadStarted.store(true);
    for (;;) {
        // Spurious wake-ups of the condition variable start no search.
        while (searchState != SEARCH_WOKEN) pthread_cond_wait(&searchWake, &searchMutex);
        searchState = SEARCH_RUNNING;
        const bool firstIterationOnly = moveNowPending;
        moveNowPending = false;
        pthread_cond_broadcast(&searchMoved);
        pthread_mutex_unlock(&searchMutex);
        runGameSearch(firstIterationOnly);
        pthread_mutex_lock(&searchMutex);
        searchState = SEARCH_IDLE;
        searchFinished.store(true);
        pthread_cond_broadcast(&searchMoved);
        noteSearchEnd();
    }
    return nullptr;
}

bool startSearchThread() {
    pthread_t thread;
    int failure = pthread_create(&thread, nullptr, searchThreadMain, nullptr);
    if (failure != 0) {
        printf("\ncannot start the search thread: %s\n", strerror(failure));
        return false;
    }
    pthread_detach(thread);
    return true;
}

// A wake-up the search thread has not taken up yet counts as searching.
bool isSearchIdle() {
    pthread_mutex_lock(&searchMutex);
    bool idle = searchState == SEARCH_IDLE;
    pthread_mutex_unlock(&searchMutex);
    return idle;
}

// What a stop does with a wake-up the search thread has not taken up yet.
enum class Pending { HOLD, WITHDRAW, SEARCH };

// A running search is stopped and waited for.  The wake-up armed the stop
// before the search could take it up, so the one raise here is never lost.
// A wake-up not taken up yet is withdrawn (HOLD, WITHDRAW) or left to start
// and stopped as soon as it runs (SEARCH, which needs the thread).  True
// when a wake-up was withdrawn.
static bool haltSearch(Pending pending) {
    pthread_mutex_lock(&searchMutex);
    bool withdrawn = false;
    if (searchState == SEARCH_WOKEN && (pending != Pending::SEARCH || !searchThreadStarted.load())) {
        searchState = SEARCH_IDLE;
        withdrawn = true;
        if (pending == Pending::WITHDRAW) moveNowPending = false;
    }
    if (searchState != SEARCH_IDLE) raiseSearchStop();
    while (searchState != SEARCH_IDLE) pthread_cond_wait(&searchMoved, &searchMutex);
    pthread_mutex_unlock(&searchMutex);
    return withdrawn;
}

bool stopSearch() { return haltSearch(Pending::HOLD); }

void stopSearchAndDrop() {
    haltSearch(Pending::WITHDRAW);
    searchFinished.store(false);
    closeGameLogIfPending();
}

void stopSearchLeavingGame() {
    const bool silent = !uciMode && settings.mode == MODE_ANALYZE;
    if (silent) silenceThinking();
    stopSearchAndDrop();
    if (silent) thinkingSilenced.store(false);
}

void finishSearch() {
    haltSearch(Pending::SEARCH);
    searchFinished.store(false);
}

// Starts a search if the search thread is idle; while it searches a wake-up
// has no effect.  A finished result still waiting to be announced belongs to
// the position before this command and is dropped, and so is the last
// search's move: a search withdrawn before it started must not leave it as
// its answer.
static void wake(const char* logNote, bool moveNow) {
    pthread_mutex_lock(&searchMutex);
    if (searchState == SEARCH_RUNNING) {
        pthread_mutex_unlock(&searchMutex);
        return;
    }
    if (searchState == SEARCH_IDLE) {
        // The thread count may have been lowered since the last search: the
        // helpers it no longer wants end here, while none searches, and not
        // under searchMutex (their threads are joined).  Only this thread
        // wakes a search, so the state stays idle meanwhile.
        pthread_mutex_unlock(&searchMutex);
        keepHelpers(searchThreadSetting);
        pthread_mutex_lock(&searchMutex);
    }
    if (moveNow) moveNowPending = true;
    searchRootPly = gamePly(&position);
    searchRootSide = position.sideToMove;
    analysisSearch = uciMode ? uciAnalysis : settings.mode == MODE_ANALYZE;
    searchFinished.store(false);
    mainSearch.bestMove = Move{};
    snprintf(gameLogNote, sizeof gameLogNote, "%s", logNote != nullptr ? logNote : "");
    RootOptions options;
    prepareRootOptions(&options);
    applyMemoryShare();
    // The record of the search to come, its stop armed before the search
    // thread can take it up.
    beginSearch(options);
    armMoveTimeGuard();
    // A UCI "go" has set the clocks from the GUI's figures already.
    if (!firstWakeDone && !uciMode) {
        resetClocks();
        timeStep();
    }
    firstWakeDone = true;
    searchState = SEARCH_WOKEN;
    pthread_mutex_unlock(&searchMutex);
    pthread_cond_signal(&searchWake);
}

void wakeSearch(const char* logNote) { wake(logNote, false); }

void wakeSearchToMoveNow() { wake(nullptr, true); }

// While a search runs it flips sideToMove at every node: the side to move
// of the game is then the one its root had.
int gameSideToMove() { return isSearchIdle() ? position.sideToMove : searchRootSide; }

}  // namespace varno
