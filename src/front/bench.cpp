// "bench": the speed of make/unmake, of the two move generators and of a
// short search over 33 fixed positions.
#include <cmath>
#include <cstdio>

#include "book/book_file.h"
#include "front/bench.h"
#include "front/search_thread.h"
#include "movegen/movegen.h"
#include "position/position.h"
#include "position/settings.h"
#include "search/iterate.h"
#include "search/newgame.h"
#include "search/thinking.h"
#include "search/threads.h"
#include "search/timeman.h"

namespace varno {

// Times move making, move generation and fixed-time searches over one shared list of FEN strings
// and prints the rates. benchCommand runs the parts in order: the two rate helpers take a
// generator as a function pointer, so full and capture-only generation share the same loops, and
// searchSpeed comes last. They all work on the global position, and the rate helpers also fill the
// global rootMoves, so no other search may be running. The game on the board is replaced by the
// last position set up. The array size comes from the header and must change together with the
// list, since missing entries would be null pointers.
const char* const BENCH_POSITIONS[BENCH_POSITION_COUNT] = {
    "rnb1kb1r/1p3ppp/p5q1/4p3/3N4/4BB2/PPPQ1P1P/R3K2R w KQkq -",
    "r1b1r1k1/ppp2ppp/2nb1q2/8/2B5/1P1Q1N2/P1PP1PPP/R1B2RK1 w - -",
    "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - -",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "rq2r1k1/5pp1/p7/4bNP1/1p2P2P/5Q2/PP4K1/5R1R w - -",
    "5r1k/p1q2pp1/1pb4p/n3R1NQ/7P/3B1P2/2P3P1/7K w - -",
    "5r1k/1P4pp/3P1p2/4p3/1P5P/3q2P1/Q2b2K1/B3R3 w - -",
    "6k1/p3q2p/1nr3pB/8/3Q1P2/6P1/PP5P/3R2K1 b - -",
    "2r3k1/1qr1b1p1/p2pPn2/nppPp3/8/1PP1B2P/P1BQ1P2/5KRR w - -",
    "1br3k1/p4p2/2p1r3/3p1b2/3Bn1p1/1P2P1Pq/P3Q1BP/2R1NRK1 b - -",
    "8/pp3k2/2p1qp2/2P5/5P2/1R2p1rp/PP2R3/4K2Q b - -",
    "2bq3k/2p4p/p2p4/7P/1nBPPQP1/r1p5/8/1K1R2R1 b - -",
    "2b1q3/p7/1p1p2kb/nPpN3p/P1P1P2P/6P1/5R1K/5Q2 w - -",
    "2krr3/pppb1ppp/3b4/3q4/3P3n/2P2N1P/PP2B1P1/R1BQ1RK1 b - -",
    "4r1k1/p1pb1ppp/Qbp1r3/8/1P6/2Pq1B2/R2P1PPP/2B2RK1 b - -",
    "7r/2qpkp2/p3p3/6P1/1p2b2r/7P/PPP2QP1/R2N1RK1 b - -",
    "r1bq1rk1/pp4bp/2np4/2p1p1p1/P1N1P3/1P1P1NP1/1BP1QPKP/1R3R2 b - -",
    "2r1r3/p3bk1p/1pnqpppB/3n4/3P2Q1/PB3N2/1P3PPP/3RR1K1 w - -",
    "rn2r1k1/pp3ppp/8/1qNp4/3BnQb1/5N2/PPP2PPP/2KR3R b - -",
    "r3kb1r/1p1b1p2/p1nppp2/7p/4PP2/qNN5/P1PQB1PP/R4R1K w kq -",
    "r3r1k1/pp1bp2p/1n2q1P1/6b1/1B2B3/5Q2/5PPP/1R3RK1 w - -",
    "r3k2r/pb3pp1/2p1qnnp/1pp1P3/Q1N4B/2PB1P2/P5PP/R4RK1 w kq -",
    "r1bqr1k1/pp1n1ppp/5b2/4N1B1/3p3P/8/PPPQ1PP1/2K1RB1R w - -",
    "2r2rk1/1bpR1p2/1pq1pQp1/p3P2p/P1PR3P/5N2/2P2PPK/8 w - -",
    "r1b1qrk1/ppBnppb1/2n4p/1NN1P1p1/3p4/8/PPP1BPPP/R2Q1R1K w - -",
    "r3k2r/pp1n1ppp/1qpnp3/3bN1PP/3P2Q1/2B1R3/PPP2P2/2KR1B2 w kq -",
    "r1bqk2r/pppp1Npp/8/2bnP3/8/6K1/PB4PP/RN1Q3R b kq -",
    "r4r1k/pbnq1ppp/np3b2/3p1N2/5B2/2N3PB/PP3P1P/R2QR1K1 w - -",
    "r2qr2k/pbp3pp/1p2Bb2/2p5/2P2P2/3R2P1/PP2Q1NP/5RK1 b - -",
    "5r2/1p4r1/3kp1b1/1Pp1p2p/2PpP3/q2B1PP1/3Q2K1/1R5R b - -",
    "r5k1/p4n1p/6p1/2qPp3/2p1P1Q1/8/1rB3PP/R4R1K b - -",
    "1r4k1/1q2pN1p/3pPnp1/8/2pQ4/P5PP/5P2/3R2K1 b - -",
    "2rq1rk1/pb3ppp/1p2pn2/4N3/1b1PPB2/4R1P1/P4PBP/R2Q2K1 w - -",
};

using Generator = Move* (*)(Position*, Move*);

// Straight loops on purpose: only the make/unmake calls are timed.
static double makeUnmakeRate(Generator generate, int repetitions) {
    int64_t start = clockMicros();
    int64_t listed = 0;
    for (const char* fen : BENCH_POSITIONS) {
        setupGameFromFen(fen);
        // The generator returns the end of the list it wrote, so the difference from rootMoves is
        // the number of moves.
        rootMovesEnd = generate(&position, rootMoves);
        listed += rootMovesEnd - rootMoves;
        for (int r = 0; r < repetitions; r++) {
            for (const Move* m = rootMoves; m < rootMovesEnd; m++) {
                // Each move is taken back before the next is made, because the whole list was
                // generated for this one position.
                makeMove(&position, *m);
                unmakeMove(&position);
            }
        }
    }
    int64_t elapsed = clockMicros() - start;
    // Moves per microsecond equal millions per second: 1000 listed moves times 10000 repetitions
    // in 500000 microseconds give 20.00. An elapsed time of zero counts as one microsecond, to
    // avoid dividing by zero.
    return static_cast<double>(listed) * repetitions / static_cast<double>(elapsed > 0 ? elapsed : 1);
}

static double generationRate(Generator generate, int repetitions) {
    int64_t start = clockMicros();
    int64_t listed = 0;
    for (const char* fen : BENCH_POSITIONS) {
        setupGameFromFen(fen);
        // Each pass overwrites the same list from its start, so the length is added once below and
        // multiplied by repetitions at the end. At least one repetition is needed for rootMovesEnd
        // to belong to this position.
        for (int r = 0; r < repetitions; r++) rootMovesEnd = generate(&position, rootMoves);
        listed += rootMovesEnd - rootMoves;
    }
    int64_t elapsed = clockMicros() - start;
    return static_cast<double>(listed) * repetitions / static_cast<double>(elapsed > 0 ? elapsed : 1);
}

constexpr int64_t BENCH_TIME_LIMIT = 1000000;

// Geometric means of the node counts and of the times.  The book is kept out
// of these searches: a book move is no search and has no time or nodes.
static void searchSpeed() {
    // Saved here and put back after the loop, so the user's book choice survives the benchmark.
    bool bookWasDisabled = bookDisabled;
    bookDisabled = true;
    double logNodes = 0.0, logTime = 0.0;
    for (int i = 0; i < BENCH_POSITION_COUNT; i++) {
        setupGameFromFen(BENCH_POSITIONS[i]);
        softTimeLimit = BENCH_TIME_LIMIT;
        hardTimeLimit = BENCH_TIME_LIMIT;
        beginSearch(DEFAULT_ROOT_OPTIONS);
        // The depth is the current setting, so an earlier "sd" or "analyze" changes what is
        // measured here.
        iterate(settings.searchDepth);
        double nodes = static_cast<double>(mainSearch.Pos + mainSearch.qPos);
        double seconds = static_cast<double>(clockMicros() - searchStartTime) / 1e6;
        // The logarithm of zero is minus infinity and would spoil the whole sum, so the floors are
        // one node and one microsecond.
        logNodes += std::log(nodes > 0 ? nodes : 1.0);
        logTime += std::log(seconds > 0 ? seconds : 1e-6);
        printf("position %2d: pos: %10.0f, time: %3.3f\n", i, nodes / 1000, seconds);
    }
    bookDisabled = bookWasDisabled;
    // Geometric means keep one huge tree from dominating: 100 and 10000 nodes in one second each
    // count as 1000 nps, not 5050.
    printf("%10.0f nps\n", std::exp(logNodes / BENCH_POSITION_COUNT) /
                               std::exp(logTime / BENCH_POSITION_COUNT));
}

void benchCommand() {
    // Static because stdout goes on using this buffer after the function returns.
    static char lineBuffer[BUFSIZ];
    stopSearchAndDrop();
    setvbuf(stdout, lineBuffer, _IOLBF, sizeof lineBuffer);
    postEnabled = false;
    printf("doing/undoing %6.2f M moves per sec\n", makeUnmakeRate(generateMoves, 10000));
    printf("generating %6.2f M moves per sec\n", generationRate(generateMoves, 100000));
    // Capture lists are shorter, so three times the repetitions keep the measured interval long
    // enough.
    printf("doing/undoing %6.2f M cap moves per sec\n", makeUnmakeRate(generateCaptures, 30000));
    printf("generating %6.2f M cap moves per sec\n", generationRate(generateCaptures, 300000));
    searchSpeed();
}

}  // namespace varno
