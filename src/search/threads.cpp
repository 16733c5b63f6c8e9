// The search threads: the one stop, the start of the main search's record,
// and the helpers that search the same root beside it when a search is
// given more than one thread.
//
// A helper is a thread of its own with a record of its own: a copy of the
// game position as the root search has prepared it (piece-square tables,
// check maps and repetition table included), evaluation caches of its own,
// its own node counters and its own copy of the root moves.  It runs
// iterations of its own over those moves, each the main search's root loop,
// searchRoot, on its own record with one line, and its results reach the
// main search only through the transposition table they share: entries
// that cut the main search's trees short or order its moves.  So that the
// threads do not all repeat one another's work, each thread at a deep
// enough node puts off a move another thread is searching from there
// (busy_moves.h), and the helpers spread over the depths: each goes on to
// the next depth that no thread has searched through and that fewer than
// half the threads search.
//
// The main search decides everything else: the move, its score, the time,
// the thinking lines and the end.  Every thread polls the one stop; when
// the main search ends it raises the stop and waits until every helper has
// left its search, so that between searches no helper touches the table or
// anything else.  Between searches the helpers wait on a condition
// variable.
//
// Lock order: the front end's searchMutex (held by the search thread's
// wake-up) comes before helperMutex; nothing that holds helperMutex takes
// another lock, and no thread is joined while searchMutex is held.
#include <algorithm>
#include <cstring>
#include <new>
#include <pthread.h>

#include "eval/eval.h"
#include "movegen/movegen.h"
#include "position/position.h"
#include "position/settings.h"
#include "position/units.h"
#include "search/alphabeta.h"
#include "search/iterate.h"
#include "search/multipv.h"
#include "search/newgame.h"
#include "search/threads.h"

namespace varno {

std::atomic<uint8_t> searchStop = 0;

namespace {

struct Helper {
    SearchRecord search;
    Position position;
    Move rootMoves[MAX_MOVES];
    Move* rootMovesEnd;
    int firstDepth;
    int maxDepth;
    pthread_t thread;
    int index;                  // in helpers[]
    // Under helperMutex: the round of searches it last took up, and the
    // request to end the thread.
    unsigned round;
    bool leave;
};

// The helpers that exist; the first activeHelpers of them search in the
// running (or last) search, the others wait.  Changed only while no helper
// searches, by the thread that runs the searches (activeHelpers under
// helperMutex, which the helpers read it under).
Helper* helpers[MAX_SEARCH_THREADS - 1];
int helperCount = 0;
int activeHelpers = 0;

pthread_mutex_t helperMutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t helperWake = PTHREAD_COND_INITIALIZER;   // a new round
pthread_cond_t helperDone = PTHREAD_COND_INITIALIZER;   // the last helper has stopped
unsigned searchRound = 0;            // under helperMutex
int helpersSearching = 0;            // under helperMutex
// Helpers the last search wanted and could not have (no thread, or no
// memory for a helper's caches).  The search thread's.
int helpersMissing = 0;

// The threads of the running search and what they tell each other about
// their iterations (armed by beginSearch and startHelpers while no helper
// searches).  searchersAt counts the threads searching each depth (whole
// plies, the deepest slot standing for every depth beyond); deepestDone is
// the deepest iteration (1/256 ply) any thread has searched through.
constexpr int DEPTH_SLOTS = 2 * MAX_SEARCH_PLIES;
std::atomic<int> searchersAt[DEPTH_SLOTS];
std::atomic<int> deepestDone = 0;
int searchThreads = 1;
// Whether the main search may play a helper's result (it searches one
// line): only then does a helper's last iteration end the search.
bool helperResultsPlayable = false;
// The deepest helper result, under helperMutex.
HelperResult bestHelperResult = {};

std::atomic<int>& searchersSlot(int depth) {
    return searchersAt[std::clamp(depth / ONE_PLY, 0, DEPTH_SLOTS - 1)];
}

void resetIterationNotes(int threads) {
    for (std::atomic<int>& count : searchersAt) count.store(0, std::memory_order_relaxed);
    deepestDone.store(0, std::memory_order_relaxed);
    searchThreads = threads;
    helperResultsPlayable = false;
    bestHelperResult = HelperResult{};
}

// A helper has searched its iteration through (not stopped): unless another
// thread got there first, its result is kept if it is the deepest, and a
// result at the maximal depth ends the search.
void helperIterationDone(Helper* h) {
    SearchRecord* const t = &h->search;
    if (t->lineCount == 0 || depthCompleted(t->depth)) return;
    pthread_mutex_lock(&helperMutex);
    if (t->depth > bestHelperResult.depth) bestHelperResult = HelperResult{t->depth, t->lines[0].move, t->lines[0].score};
    pthread_mutex_unlock(&helperMutex);
    iterationCompleted(t->depth);
    if (t->depth >= h->maxDepth && helperResultsPlayable) raiseSearchStop();
}

// A helper's own iterations: the main search's root loop on the helper's
// record, one line and no time tests, from its first depth on, each next
// depth one that no thread has completed and not too many search, until
// the stop.  A helper goes on with an iteration that another thread has
// completed first: what it finds there still fills the table for the
// deeper iterations (searched on positions of game lengths, the threads
// reach their depths about 5 % sooner than when a helper gave such an
// iteration up), and its next depth is again one that no thread has
// searched through.
void helperIterations(Helper* h) {
    SearchRecord* const t = &h->search;
    t->pos->depthLimit = searchDepthLimit(t->pos);
    for (t->depth = nextHelperDepth(h->firstDepth, h->maxDepth); t->depth <= h->maxDepth;
         t->depth = nextHelperDepth(t->depth + ONE_PLY, h->maxDepth)) {
        enterIteration(t->depth);
        h->rootMovesEnd = searchRoot(t, h->rootMoves, h->rootMovesEnd);
        leaveIteration(t->depth);
        if (stopRaised() || h->rootMovesEnd == h->rootMoves) return;
        helperIterationDone(h);
    }
}

void* helperMain(void* argument) {
    Helper* const h = static_cast<Helper*>(argument);
    pthread_mutex_lock(&helperMutex);
    for (;;) {
        while (!h->leave && (h->round == searchRound || h->index >= activeHelpers))
            pthread_cond_wait(&helperWake, &helperMutex);
        if (h->leave) break;
        h->round = searchRound;
        pthread_mutex_unlock(&helperMutex);
        helperIterations(h);
        h->search.shownNodes = h->search.moves + h->search.qMoves;
        pthread_mutex_lock(&helperMutex);
        if (--helpersSearching == 0) pthread_cond_signal(&helperDone);
    }
    pthread_mutex_unlock(&helperMutex);
    return nullptr;
}

// A helper's caches are a HELPER_CACHE_FRACTION of the game's: a helper
// searches mostly where the main search has been or soon will be, its
// caches only need to hold the positions of its own trees, and each helper
// then costs a few MBytes rather than as much as the main search.  The
// caches of all the helpers together take at most a quarter of the
// machine's memory, and never more than HELPER_CACHES_ROOM: many threads
// get small caches rather than gigabytes.  They are sized again only when that size changes
// ("hashp", "hasha", more threads), and otherwise keep what they hold from
// search to search, as the game's do.  False, with the helper's caches
// freed, when one of them cannot be had at all: that helper does not
// search.
constexpr uint64_t HELPER_CACHES_ROOM = uint64_t{512} << 20;

void freeHelperCaches(Helper* h) {
    EvalCaches* const caches = &h->search.caches;
    for (TableDescriptor* table : {&caches->pawns, &caches->whitePieces, &caches->blackPieces}) {
        std::free(table->storage);
        *table = TableDescriptor{};
    }
}

bool sizeHelperCaches(Helper* h, int threads) {
    const uint64_t room = std::min(physicalMemoryBytes() / 4, HELPER_CACHES_ROOM);
    const uint64_t share = room / (3 * static_cast<uint64_t>(threads));
    const TableDescriptor* game[3] = {&gameCaches.pawns, &gameCaches.whitePieces, &gameCaches.blackPieces};
    EvalCaches* const caches = &h->search.caches;
    TableDescriptor* own[3] = {&caches->pawns, &caches->whitePieces, &caches->blackPieces};
    for (int i = 0; i < 3; i++) {
        const uint64_t bytes =
            std::min<uint64_t>({game[i]->byteSize / HELPER_CACHE_FRACTION, share, UINT32_MAX});
        const uint64_t entries = tableEntryCount(bytes, game[i]->entrySize, 1);
        if (own[i]->storage != nullptr && own[i]->entryCount == entries) continue;
        sizeTable(own[i], static_cast<uint32_t>(bytes), game[i]->entrySize, 1);
        if (own[i]->storage == nullptr) {
            freeHelperCaches(h);
            return false;
        }
    }
    return true;
}

// A new helper, its thread waiting for the next round; nullptr when the
// thread cannot be had.
Helper* createHelper(int index) {
    Helper* h = new (std::nothrow) Helper{};
    if (h == nullptr) return nullptr;
    h->index = index;
    h->search.pos = &h->position;
    pthread_mutex_lock(&helperMutex);
    h->round = searchRound;
    pthread_mutex_unlock(&helperMutex);
    if (pthread_create(&h->thread, nullptr, helperMain, h) != 0) {
        delete h;
        return nullptr;
    }
    return h;
}

void endHelper(Helper* h) {
    pthread_mutex_lock(&helperMutex);
    h->leave = true;
    pthread_cond_broadcast(&helperWake);
    pthread_mutex_unlock(&helperMutex);
    pthread_join(h->thread, nullptr);
    freeHelperCaches(h);
    delete h;
}

}  // namespace

uint64_t searchNodes() {
    uint64_t nodes = mainSearch.moves + mainSearch.qMoves;
    for (int i = 0; i < activeHelpers; i++) nodes += helpers[i]->search.shownNodes;
    return nodes;
}

int searchHelpers() { return activeHelpers; }

uint64_t helperNodes(int i) { return helpers[i]->search.moves + helpers[i]->search.qMoves; }

int missingHelpers() { return helpersMissing; }

void enterIteration(int depth) { searchersSlot(depth).fetch_add(1, std::memory_order_relaxed); }
void leaveIteration(int depth) { searchersSlot(depth).fetch_sub(1, std::memory_order_relaxed); }
void iterationCompleted(int depth) {
    int deepest = deepestDone.load(std::memory_order_relaxed);
    while (depth > deepest && !deepestDone.compare_exchange_weak(deepest, depth, std::memory_order_relaxed)) {}
}
bool depthCompleted(int depth) { return deepestDone.load(std::memory_order_relaxed) >= depth; }

int nextHelperDepth(int depth, int maxDepth) {
    const int done = deepestDone.load(std::memory_order_relaxed);
    if (depth <= done) depth = done + ONE_PLY;
    while (depth < maxDepth && 2 * searchersSlot(depth).load(std::memory_order_relaxed) >= searchThreads)
        depth += ONE_PLY;
    return depth;
}

bool mayPlayHelperResults(int threads, int lines) { return threads > 1 && lines == 1; }

bool preferHelperResult(int threads, int lines, int mainCompletedDepth, const HelperResult& result) {
    return mayPlayHelperResults(threads, lines) && result.depth > mainCompletedDepth && !isNoMove(result.move);
}

bool takeHelperResult(SearchRecord* s, int maxDepth) {
    pthread_mutex_lock(&helperMutex);
    const HelperResult r = bestHelperResult;
    pthread_mutex_unlock(&helperMutex);
    if (!preferHelperResult(s->options.threads, s->options.lines, s->completedDepth, r)) return false;
    s->bestMove = r.move;
    s->bestScore = r.score;
    s->lines[0] = RootLine{r.move, r.score, r.depth};
    s->lineCount = 1;
    completeRootLines(s);
    s->completedDepth = r.depth;
    if (s->depth < r.depth) s->depth = r.depth;
    if (r.depth >= maxDepth) {
        s->depthDone = true;
        s->stopped = false;
    }
    return true;
}

void beginSearch(const RootOptions& options) {
    SearchRecord* const s = &mainSearch;
    searchStop.store(0, std::memory_order_relaxed);
    s->options = options;
    s->nodeStop = options.nodeBudget != 0 ? options.nodeBudget : UINT64_MAX;
    s->moves = s->qMoves = s->Pos = s->qPos = 0;
    s->caches = gameCaches;
    s->lineCount = s->completedLineCount = 0;
    s->bestMove = Move{};
    s->depth = s->completedDepth = 0;
    s->depthDone = s->stopped = false;
    s->onBestMove = nullptr;
    pthread_mutex_lock(&helperMutex);
    activeHelpers = 0;
    resetIterationNotes(1);
    pthread_mutex_unlock(&helperMutex);
}

// The threads are created and their caches sized by the first search that
// wants them, which a stop may cut short: each helper is prepared only if
// the main search has not been stopped yet, so that a stop is answered at
// once even while hundreds of threads are still to be made.  A stopped
// search starts the helpers it has prepared (they stop at once) and says
// nothing of the others.
void startHelpers(int threads, const Move* first, const Move* last, int firstDepth, int maxDepth) {
    pthread_mutex_lock(&helperMutex);
    activeHelpers = 0;
    pthread_mutex_unlock(&helperMutex);
    const int wanted = std::clamp(threads, 1, MAX_SEARCH_THREADS) - 1;
    int count = 0;
    bool lacking = false;
    while (count < wanted && !stopRaised()) {
        if (count == helperCount) {
            Helper* created = createHelper(helperCount);
            if (created == nullptr) {
                lacking = true;
                break;
            }
            helpers[helperCount++] = created;
        }
        Helper* h = helpers[count];
        if (!sizeHelperCaches(h, threads)) {
            lacking = true;
            break;
        }
        copyPosition(&h->position, mainSearch.pos);
        h->rootMovesEnd = std::copy(first, last, h->rootMoves);
        h->search.moves = h->search.qMoves = h->search.Pos = h->search.qPos = 0;
        h->search.shownNodes = 0;
        h->search.options = DEFAULT_ROOT_OPTIONS;
        h->search.nodeStop = UINT64_MAX;
        h->search.lineCount = h->search.completedLineCount = 0;
        h->firstDepth = firstDepth;
        h->maxDepth = maxDepth;
        count++;
    }
    if (lacking || count == wanted) helpersMissing = wanted - count;
    if (count == 0) return;
    pthread_mutex_lock(&helperMutex);
    searchThreads = count + 1;
    helperResultsPlayable = mayPlayHelperResults(mainSearch.options.threads, mainSearch.options.lines);
    activeHelpers = count;
    helpersSearching = count;
    searchRound++;
    pthread_cond_broadcast(&helperWake);
    pthread_mutex_unlock(&helperMutex);
}

void stopHelpers() {
    raiseSearchStop();
    pthread_mutex_lock(&helperMutex);
    while (helpersSearching > 0) pthread_cond_wait(&helperDone, &helperMutex);
    pthread_mutex_unlock(&helperMutex);
}

void keepHelpers(int threads) {
    const int kept = std::clamp(threads, 1, MAX_SEARCH_THREADS) - 1;
    pthread_mutex_lock(&helperMutex);
    activeHelpers = std::min(activeHelpers, kept);
    pthread_mutex_unlock(&helperMutex);
    while (helperCount > kept) endHelper(helpers[--helperCount]);
}

}  // namespace varno
