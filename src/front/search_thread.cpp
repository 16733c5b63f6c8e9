// The search thread and the small protocol between it and the main thread.
//
// The search thread holds searchMutex for the whole of every search and waits
// on searchWake between searches, so a try-lock tells the main thread whether
// it is idle.  Both objects are statically initialised POSIX objects: they
// have no destructors, so exit() with the thread parked on the condition
// variable cannot hang in a condition-variable destructor.
#include <ctime>
#include <pthread.h>

#include "front/front.h"
#include "front/game_log_control.h"
#include "front/move_time_guard.h"
#include "search/search.h"

namespace varno {

std::atomic<bool> searchThreadStarted{false};
std::atomic<bool> searchFinished{false};
std::atomic<bool> engineMovePending{false};
int searchRootPly = 0;
int searchRootSide = 1;

static pthread_mutex_t searchMutex = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t searchWake = PTHREAD_COND_INITIALIZER;
// Set (under the mutex) by a wake-up that starts a search; the search thread
// waits until it sees it, so spurious wake-ups of the condition variable
// never start an unwanted search.
static bool searchRequested = false;

int searchThreadDepth = 16384;   // 64 plies
// The root options of the next search, prepared by the wake-up.
static RootOptions threadRootOptions = DEFAULT_ROOT_OPTIONS;

static void waitForRequest() {
    while (!searchRequested) pthread_cond_wait(&searchWake, &searchMutex);
    searchRequested = false;
}

void* searchThreadMain(void*) {
    pthread_mutex_lock(&searchMutex);
    resetClocks();
    searchThreadStarted.store(true);
    waitForRequest();
    // A UCI "go" has set the clocks from the GUI's figures already.
    if (!uciMode) {
        resetClocks();
        timeStep();
    }
    for (;;) {
        rootOptions = threadRootOptions;
        iterate(searchThreadDepth);
        rootOptions = DEFAULT_ROOT_OPTIONS;
        searchFinished.store(true);
        waitForRequest();
    }
    return nullptr;
}

void startSearchThread() {
    pthread_t thread;
    pthread_create(&thread, nullptr, searchThreadMain, nullptr);
    pthread_detach(thread);
}

// A wake-up the search thread has not taken up yet counts as searching: the
// mutex is free in that instant, but the thread is about to take it.
bool isSearchIdle() {
    if (pthread_mutex_trylock(&searchMutex) != 0) return false;
    bool woken = searchRequested;
    pthread_mutex_unlock(&searchMutex);
    return !woken;
}

// Waits for the mutex for at most two milliseconds.
static bool lockSearchMutexBriefly() {
    timespec until;
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_nsec += 2000000;
    if (until.tv_nsec >= 1000000000) {
        until.tv_sec += 1;
        until.tv_nsec -= 1000000000;
    }
    return pthread_mutex_timedlock(&searchMutex, &until) == 0;
}

// The abort flag is raised again while we wait: a search woken just before
// the stop clears the flag when it starts, and would otherwise never see it.
// A wake-up not taken up yet is withdrawn, so the thread goes back to sleep.
void stopSearch() {
    if (isSearchIdle()) return;
    do {
        abortSearch.store(1);
    } while (!lockSearchMutexBriefly());
    searchRequested = false;
    pthread_mutex_unlock(&searchMutex);
}

void stopSearchAndDrop() {
    stopSearch();
    searchFinished.store(false);
    closeGameLogIfPending();
}

// Starts a search if the search thread is idle; while it searches a wake-up
// has no effect.  A finished result still waiting to be announced belongs to
// the position before this command and is dropped.  The signal itself is sent
// without the mutex held.
void wakeSearch() {
    if (pthread_mutex_trylock(&searchMutex) != 0) return;
    searchRootPly = gamePly(&position);
    searchRootSide = position.sideToMove;
    searchFinished.store(false);
    searchRequested = true;
    prepareRootOptions(&threadRootOptions);
    armMoveTimeGuard();
    pthread_mutex_unlock(&searchMutex);
    pthread_cond_signal(&searchWake);
}

// While a search runs it flips sideToMove at every node: the side to move
// of the game is then the one its root had.
int gameSideToMove() { return isSearchIdle() ? position.sideToMove : searchRootSide; }

}  // namespace varno
