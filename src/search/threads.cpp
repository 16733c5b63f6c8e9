// The search threads: the main search's own record, and the helpers that
// search the same root beside it when a search is given more than one
// thread.
//
// A helper is a thread of its own with a record of its own: a copy of the
// game position as the root search has prepared it (piece-square tables,
// check maps and repetition table included), evaluation caches of its own,
// its own node counters and its own copy of the root moves.  It runs
// iterations of its own over those moves, each a root loop like the main
// search's with one line, and its results reach the main search only
// through the transposition table they share: entries that cut the main
// search's trees short or order its moves.  So that the helpers do not all
// repeat the main search's work, each starts one or two plies deeper than
// the main search does (odd helpers one, even ones two), and later
// iterations go on from there a ply at a time.
//
// The main search decides everything else: the move, its score, the time,
// the thinking lines and the end.  When it ends it raises the helpers' stop
// flags and waits until every helper has left its search, so that between
// searches no helper touches the table or anything else.  Between searches
// the helpers wait on a condition variable.
#include <algorithm>
#include <cstring>
#include <new>
#include <pthread.h>

#include "eval/eval.h"
#include "movegen/movegen.h"
#include "position/settings.h"
#include "search/search.h"

namespace varno {

SearchThread mainSearch = {&position, {}, {0}, 0, 0, 0, 0, 0, 0};

namespace {

struct Helper {
    SearchThread search;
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

// A helper's own iterations: the main search's root loop with one line and
// no time tests.  Illegal root moves are deleted, the best move of an
// iteration goes to the front of the list.
void helperIterations(Helper* h) {
    SearchThread* const t = &h->search;
    Position* const pos = t->pos;
    const int32_t side = pos->sideToMove;
    pos->depthLimit = searchDepthLimit(pos);
    for (int depth = h->firstDepth; depth <= h->maxDepth; depth += ONE_PLY) {
        float best = -MATE_SCORE;
        Move* m = h->rootMoves;
        while (m < h->rootMovesEnd) {
            makeMove(pos, *m);
            if (kingAttacked(pos, side)) {
                unmakeMove(pos);
                std::memmove(m, m + 1, static_cast<size_t>(h->rootMovesEnd - m - 1) * sizeof(Move));
                --h->rootMovesEnd;
                continue;
            }
            const float a = best > -MATE_BOUND ? best : -MATE_BOUND;
            pos->sideToMove = -side;
            const float v = -alphaBeta(t, settings.nullMoveReduction, true, -MATE_BOUND, -a,
                                       depth - ONE_PLY);
            pos->sideToMove = side;
            unmakeMove(pos);
            if (stopRaised(t)) return;
            if (v > best) {
                best = v;
                const Move moved = *m;
                std::memmove(h->rootMoves + 1, h->rootMoves,
                             static_cast<size_t>(m - h->rootMoves) * sizeof(Move));
                h->rootMoves[0] = moved;
            }
            ++m;
        }
        if (h->rootMovesEnd == h->rootMoves) return;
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

// A helper's caches are as large as the game's, but the caches of all the
// helpers together take at most a quarter of the machine's memory, and
// never more than HELPER_CACHES_ROOM: many threads get small caches rather
// than gigabytes.  They are sized again only when that size changes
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
        const uint64_t bytes = std::min<uint64_t>({game[i]->byteSize, share, UINT32_MAX});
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

int missingHelpers() { return helpersMissing; }

void startMainSearch() {
    mainSearch.moves = mainSearch.qMoves = mainSearch.Pos = mainSearch.qPos = 0;
    mainSearch.caches = gameCaches;
    pthread_mutex_lock(&helperMutex);
    activeHelpers = 0;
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
    while (count < wanted && !stopRaised(&mainSearch)) {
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
        h->search.stop.store(0);
        copyPosition(&h->position, mainSearch.pos);
        h->rootMovesEnd = std::copy(first, last, h->rootMoves);
        h->search.moves = h->search.qMoves = h->search.Pos = h->search.qPos = 0;
        h->search.shownNodes = 0;
        // Helpers 1, 3, 5 ... (count even) start one ply deeper, 2, 4, 6 ... two.
        h->firstDepth = firstDepth + ONE_PLY * (1 + (count & 1));
        h->maxDepth = maxDepth;
        count++;
    }
    if (lacking || count == wanted) helpersMissing = wanted - count;
    if (count == 0) return;
    pthread_mutex_lock(&helperMutex);
    activeHelpers = count;
    helpersSearching = count;
    searchRound++;
    pthread_cond_broadcast(&helperWake);
    pthread_mutex_unlock(&helperMutex);
}

// The thread that stops the search raises the helpers' flags itself: with
// more threads than processors the main search may wait its turn behind
// the helpers before it sees its own flag, and the helpers, once stopped,
// leave the processors to it.
void raiseHelperStops() {
    pthread_mutex_lock(&helperMutex);
    for (int i = 0; i < activeHelpers; i++) raiseStop(&helpers[i]->search);
    pthread_mutex_unlock(&helperMutex);
}

void stopHelpers() {
    for (int i = 0; i < activeHelpers; i++) helpers[i]->search.stop.store(1);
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
