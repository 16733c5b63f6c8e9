// Iterative deepening and the root move loop: the book first, then one
// iteration per ply over the root moves until the depth, a mate, a single
// legal move or the clock ends the search.
#include <cstdlib>
#include <cstring>

#include "book/book.h"
#include "eval/eval.h"
#include "front/front.h"
#include "movegen/movegen.h"
#include "search/search.h"

namespace varno {

Move rootBestMove;
float rootBestScore;
int iterationDepth;
int64_t solutionTime;
int64_t solutionNodes;
Move expectedMove;
uint64_t moves, qMoves, Pos, qPos;
std::atomic<uint8_t> abortSearch{0};
int64_t rateStartTime;
float previousBestScore = 0.0f;
int rootMoveCount;

namespace {

constexpr int64_t TEST_SUITE_STOP = 10000000;
constexpr int ROOT_DEPTH = 64;          // undo entries the search may use

// Every search starts its check stamps at 1.  The maps are wiped as well:
// a mark left by an earlier search would otherwise match again once the
// counter climbs back to its value and flag a move as checking that is not,
// so two equal searches would differ in their extensions.
void resetCheckMaps(Position* pos) {
    std::memset(pos->checkStamps, 0, sizeof pos->checkStamps);
    pos->whiteCheckStamp = pos->blackCheckStamp = 1;
}

inline bool aborted() { return abortSearch.load(std::memory_order_relaxed) != 0; }
inline void raiseAbort() { abortSearch.store(1, std::memory_order_relaxed); }

// Test suites: remember when the expected move (any of them, for a test
// with several) became best; once it has been best before, stop after 8 s,
// and stop at half the hard limit.
void recordSolution(const Move& m) {
    if (!isExpectedMove(m)) {
        solutionTime = 0;
        solutionNodes = 0;
        return;
    }
    const int64_t elapsed = clockMicros() - searchStartTime;
    if (solutionTime == 0) {
        solutionNodes = static_cast<int64_t>(moves + qMoves);
        solutionTime = elapsed;
    } else if (elapsed + TIME_ALLOWANCE > TEST_SUITE_STOP) {
        raiseAbort();
    }
    if (elapsed + TIME_ALLOWANCE > hardTimeLimit / 2) raiseAbort();
}

// The soft limit ends the search between root moves unless the score has
// fallen by scoreMargin or more; never after the first root move.
bool softTimeUp(bool firstMove) {
    if (firstMove || softTimeLimit == 0) return false;
    if (!(rootBestScore > previousBestScore - settings.scoreMargin)) return false;
    return clockMicros() > searchStartTime + softTimeLimit + TIME_ALLOWANCE;
}

// One iteration over the root list; illegal moves are deleted, each new
// best move goes to the front.  Returns the new end of the list.
Move* searchRoot(Position* pos, Move* first, Move* last) {
    const int32_t side = pos->sideToMove;
    float a = -MATE_BOUND;
    Move* m = first;
    while (m < last) {
        makeMove(pos, *m);
        if (kingAttacked(pos, side)) {
            unmakeMove(pos);
            std::memmove(m, m + 1, static_cast<size_t>(last - m - 1) * sizeof(Move));
            --last;
            continue;
        }
        pos->sideToMove = -side;
        const float v = -alphaBeta(pos, settings.nullMoveReduction, true, -MATE_BOUND, -a,
                                   iterationDepth - ONE_PLY);
        pos->sideToMove = side;
        unmakeMove(pos);

        if (v > rootBestScore && !aborted()) {
            rootBestMove = *m;
            rootBestScore = v;
            printThinking(rootBestMove, rootBestScore, iterationDepth);
            const Move best = *m;
            std::memmove(first + 1, first, static_cast<size_t>(m - first) * sizeof(Move));
            *first = best;
            recordSolution(best);
            if (v >= MATE_BOUND && iterationDepth > 2 * ONE_PLY) return last;
            if (v > a) a = v;
        }
        if (softTimeUp(m == first)) {
            raiseAbort();
            return last;
        }
        ++m;
    }
    return last;
}

bool firstLegalMove(Position* pos, const Move* first, const Move* last, Move* out) {
    for (const Move* m = first; m < last; ++m) {
        if (moveKeepsKingSafe(pos, *m)) {
            *out = *m;
            return true;
        }
    }
    return false;
}

}  // namespace

void iterate(int maxDepth) {
    Position* const pos = &position;
    if (gameLogEnabled) openGameLog();

    abortSearch.store(0, std::memory_order_relaxed);
    moves = qMoves = Pos = qPos = 0;
    solutionTime = 0;
    rootBestMove.from = rootBestMove.to = 0;

    // The side to move could take the king: not a position to search.
    if (kingAttacked(pos, -pos->sideToMove)) return;

    // The stamps are reset before the book's move generation too, so that a
    // book move carries no check flag from stale maps.
    resetCheckMaps(pos);
    if (!bookDisabled) {
        Move bookList[MAX_MOVES];
        Move* const bookEnd = bookMoves(pos, bookList);
        if (bookEnd != bookList) {
            rootBestMove = chooseBookMove(bookList, bookEnd);
            return;
        }
    }

    preprocessRoot(pos);
    resetCheckMaps(pos);
    Move list[MAX_MOVES];
    Move* end = generateMoves(pos, list);
    Pos += static_cast<uint64_t>(end - list);
    sortMoves(list, end, pos->sideToMove, SORTED_MOVES);

    searchStartTime = clockMicros();
    hashNewSearch();
    rateStartTime = clockMicros();

    if (maxDepth < 2 * ONE_PLY) {
        iterationDepth = 2 * ONE_PLY - 1;
        printThinking(rootBestMove, rootBestScore, iterationDepth);
        return;
    }

    // A long game leaves less than the full reserve on the undo stack.  A
    // node at the depth limit may still make one horizon move, so the limit
    // stays one entry below the last.
    UndoEntry* const stackTop = pos->undoStack + (UNDO_ENTRIES - 2);
    for (iterationDepth = 2 * ONE_PLY;; ) {
        rootBestScore = -MATE_SCORE;
        pos->depthLimit = stackTop - pos->undoTop > ROOT_DEPTH ? pos->undoTop + ROOT_DEPTH : stackTop;
        if (end == list) {
            rootMoveCount = 0;
            break;
        }
        end = searchRoot(pos, list, end);
        rootMoveCount = static_cast<int>(end - list);
        if (std::abs(static_cast<int>(rootBestScore)) > static_cast<int>(MATE_BOUND) || aborted() || rootMoveCount <= 1)
            break;
        previousBestScore = rootBestScore;
        iterationDepth += ONE_PLY;
        if (iterationDepth > maxDepth) {
            iterationDepth -= 1;
            break;
        }
    }
    // An iteration stopped before its first root move came back has no
    // score of its own (-MATE_SCORE would read as being mated): the best move is
    // the last iteration's, and so is its score.
    if (aborted() && rootBestScore == -MATE_SCORE && !isNoMove(rootBestMove))
        rootBestScore = previousBestScore;
    // Stopped before any root move came back (a time guard or a stop right
    // at the start): no move would read as "no legal move", so the engine
    // plays the first legal move of the sorted list instead.
    if (aborted() && isNoMove(rootBestMove) && firstLegalMove(pos, list, end, &rootBestMove))
        rootBestScore = previousBestScore;
    printThinking(rootBestMove, rootBestScore, iterationDepth);
}

}  // namespace varno
