// Search speed: fixed-depth searches of the 33 positions of the "bench"
// command (or of one FEN), one after another in one process, with the
// engine's default table sizes and without the book.  Prints per position
// the nodes (moves + qMoves, the thinking output's count), the generated
// positions (Pos + qPos, the bench command's count), the best move and
// score, then the totals and the rates.
//
//     search_bench [-t threads] [depth [FEN]]
//                                  (depth in plies, 8 by default; threads
//                                   1 by default: the main search and its
//                                   helpers)
//     search_bench list            (the positions' FENs, one a line, for
//                                   bench/search_vs_peers.sh)
//
// A position's time runs from the table clear (mainSearch.rateStartTime) to the end of
// its search, so the root preprocessing and its eval.csv are not counted.
// No time limit is set: with one thread the node counts and results repeat
// exactly from run to run, which makes this the check that a speed-up
// changed nothing.  With more threads each position is searched to the
// same depth, and its time is the time to that depth (the nodes are those
// of all threads, and vary from run to run).
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench_setup.h"
#include "eval/eval.h"
#include "front/bench.h"
#include "position/position.h"
#include "position/units.h"
#include "search/iterate.h"
#include "search/multipv.h"
#include "search/newgame.h"
#include "search/search_record.h"
#include "search/threads.h"
#include "search/timeman.h"

using namespace varno;

namespace {

struct Totals {
    uint64_t nodes = 0, positions = 0;
    int64_t micros = 0;
};

// Every search's options: the defaults, with the threads of "-t".
RootOptions searchOptions = DEFAULT_ROOT_OPTIONS;

void searchOne(const char* label, const char* fen, int depth, Totals* totals) {
    if (setupGameFromFen(fen) != SETUP_OK) {
        printf("%s: refused FEN %s\n", label, fen);
        return;
    }
    softTimeLimit = hardTimeLimit = 0;
    beginSearch(searchOptions);
    iterate(depth * ONE_PLY);
    const int64_t micros = clockMicros() - mainSearch.rateStartTime;
    const uint64_t nodes = searchNodes(), positions = mainSearch.Pos + mainSearch.qPos;
    printf("%s: nodes %11" PRIu64 "  pos %11" PRIu64 "  depth %2d  best %-8s  score %12.9g  %8.3f s\n",
           label, nodes, positions, reportedDepth(&mainSearch) / ONE_PLY,
           isNoMove(mainSearch.bestMove) ? "none" : moveToText(mainSearch.bestMove), mainSearch.bestScore,
           static_cast<double>(micros) / 1e6);
    totals->nodes += nodes;
    totals->positions += positions;
    totals->micros += micros;
}

}  // namespace

int main(int argc, char** argv) {
    int threads = 1;
    if (argc > 2 && std::strcmp(argv[1], "-t") == 0) {
        threads = atoi(argv[2]);
        argc -= 2;
        argv += 2;
    }
    if (threads < 1 || threads > MAX_SEARCH_THREADS) {
        fprintf(stderr, "search_bench: threads 1..%d\n", MAX_SEARCH_THREADS);
        return 2;
    }
    searchOptions.threads = threads;
    if (argc > 1 && std::strcmp(argv[1], "list") == 0) {
        for (const char* fen : BENCH_POSITIONS) printf("%s\n", fen);
        return 0;
    }
    const int depth = argc > 1 ? atoi(argv[1]) : 8;
    if (depth < 2 || depth > 64) {
        fprintf(stderr, "usage: search_bench [-t threads] [depth 2..64 [FEN]]\n");
        return 2;
    }
    prepareBenchEngine();

    Totals totals;
    if (argc > 2) {
        searchOne("position", argv[2], depth, &totals);
    } else {
        char label[32];
        for (int i = 0; i < BENCH_POSITION_COUNT; i++) {
            snprintf(label, sizeof label, "position %2d", i);
            searchOne(label, BENCH_POSITIONS[i], depth, &totals);
        }
    }
    const double seconds = static_cast<double>(totals.micros > 0 ? totals.micros : 1) / 1e6;
    printf("total: nodes %" PRIu64 ", pos %" PRIu64 ", time %.3f s, %.0f nodes/s, %.0f pos/s\n",
           totals.nodes, totals.positions, seconds, static_cast<double>(totals.nodes) / seconds,
           static_cast<double>(totals.positions) / seconds);
    return 0;
}
