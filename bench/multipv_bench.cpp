// Several best lines next to the single line: for each of the 33 positions
// of the "bench" command, a fixed-depth search with one line, then one with
// k lines, with the engine's default table sizes and without the book.
// Prints per position the single line's best move and score, the k lines,
// whether the first line agrees with the single line (move and score), and
// the node counts of both searches; then the totals.
//
//     multipv_bench [depth [k]]   (depth in plies, 6 by default; k 3)
//
// No time limit is set: every figure repeats exactly from run to run.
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

struct Result {
    Move best;
    float score;
    uint64_t nodes;
    RootLine lines[MAX_ROOT_LINES];
    int lineCount;
};

Result searchWith(const char* fen, int depth, int lines) {
    Result r{};
    setupGameFromFen(fen);
    softTimeLimit = hardTimeLimit = 0;
    RootOptions options = DEFAULT_ROOT_OPTIONS;
    options.lines = lines;
    beginSearch(options);
    iterate(depth * ONE_PLY);
    r.best = mainSearch.bestMove;
    r.score = mainSearch.bestScore;
    r.nodes = mainSearch.moves + mainSearch.qMoves;
    r.lineCount = finalRootLines(&mainSearch, r.lines);
    return r;
}

const char* text(const Move& m) { return isNoMove(m) ? "none" : moveToText(m); }

}  // namespace

int main(int argc, char** argv) {
    const int depth = argc > 1 ? atoi(argv[1]) : 6;
    const int k = argc > 2 ? atoi(argv[2]) : 3;
    if (depth < 2 || depth > 64 || k < 2 || k > MAX_ROOT_LINES) {
        fprintf(stderr, "usage: multipv_bench [depth 2..64 [lines 2..%d]]\n", MAX_ROOT_LINES);
        return 2;
    }
    prepareBenchEngine();

    int sameMoveCount = 0, sameScoreCount = 0;
    uint64_t singleNodes = 0, multiNodes = 0;
    for (int i = 0; i < BENCH_POSITION_COUNT; i++) {
        const Result single = searchWith(BENCH_POSITIONS[i], depth, 1);
        const Result multi = searchWith(BENCH_POSITIONS[i], depth, k);
        const bool sameBest = sameMove(single.best, multi.best);
        const bool sameScore = single.score == multi.score;
        sameMoveCount += sameBest;
        sameScoreCount += sameScore;
        singleNodes += single.nodes;
        multiNodes += multi.nodes;
        printf("position %2d: single %-8s %8.3f  nodes %10" PRIu64 " | lines", i, text(single.best),
               single.score, single.nodes);
        for (int j = 0; j < multi.lineCount; j++)
            printf(" %s %.3f", text(multi.lines[j].move), multi.lines[j].score);
        printf("  nodes %10" PRIu64 "  %s%s\n", multi.nodes, sameBest ? "same move" : "OTHER MOVE",
               sameScore ? ", same score" : ", other score");
    }
    printf("depth %d, %d lines: first line = single line in %d of %d positions (move), %d (score); "
           "nodes %" PRIu64 " single, %" PRIu64 " with %d lines (x%.2f)\n",
           depth, k, sameMoveCount, BENCH_POSITION_COUNT, sameScoreCount, singleNodes, multiNodes, k,
           static_cast<double>(multiNodes) / static_cast<double>(singleNodes));
    return 0;
}
