// Move generator speed: perft nodes per second on the start position, and
// the raw rates of make/unmake and of the two generators on the standard
// perft positions.
//
//     perft_bench [depth [perft]]   (depth 6 by default; "perft": the perft
//                                    count alone, for instruction counts)
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "eval/eval.h"
#include "movegen/movegen.h"
#include "position/position.h"
#include "search/newgame.h"
#include "../tests/support/perft_positions.h"   // shared with the tests

using namespace varno;

namespace {

using varno_test::PERFT_POSITIONS;

double seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Every generated move made and unmade `repeat` times per position, with
// sideToMove left alone, as the engine's own benchmark does it.
void makeUnmakeRate(int repeat) {
    uint64_t moves = 0;
    double elapsed = 0;
    for (const char* fen : PERFT_POSITIONS) {
        setupGameFromFen(fen);
        Move list[MAX_MOVES];
        Move* end = generateMoves(&position, list);
        const double t0 = seconds();
        for (int r = 0; r < repeat; ++r)
            for (Move* m = list; m < end; ++m) {
                makeMove(&position, *m);
                unmakeMove(&position);
            }
        elapsed += seconds() - t0;
        moves += static_cast<uint64_t>(end - list) * repeat;
    }
    printf("make/unmake:         %8.2f M moves/s\n", moves / elapsed / 1e6);
}

void generationRate(int repeat, bool captures) {
    uint64_t moves = 0;
    double elapsed = 0;
    Move list[MAX_MOVES];
    for (const char* fen : PERFT_POSITIONS) {
        setupGameFromFen(fen);
        Move* end = list;
        const double t0 = seconds();
        for (int r = 0; r < repeat; ++r) {
            end = captures ? generateCaptures(&position, list) : generateMoves(&position, list);
            // Keep the compiler from dropping the loop.
            asm volatile("" : : "r"(end) : "memory");
        }
        elapsed += seconds() - t0;
        moves += static_cast<uint64_t>(end - list) * repeat;
    }
    printf("%s %8.2f M moves/s\n", captures ? "capture generation: " : "move generation:    ",
           moves / elapsed / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
    const int depth = argc > 1 ? atoi(argv[1]) : 6;
    initEvalTables();
    initKeys();

    setupGameFromFen(PERFT_POSITIONS[0]);
    const double t0 = seconds();
    const uint64_t nodes = perft(&position, depth);
    const double t = seconds() - t0;
    printf("perft %d:             %" PRIu64 " nodes, %.3f s, %.2f M nodes/s\n", depth, nodes, t,
           nodes / t / 1e6);

    if (argc > 2) return 0;
    makeUnmakeRate(200000);
    generationRate(1000000, false);
    generationRate(2000000, true);
    return 0;
}
