// Iterative deepening and the root move loop: the book first, then one
// iteration per ply over the root moves until the depth, a mate, a single
// legal move or the clock ends the search.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "book/book.h"
#include "eval/eval.h"
#include "movegen/movegen.h"
#include "position/settings.h"
#include "search/clock_plan.h"
#include "search/search.h"

namespace varno {

Move rootBestMove;
float rootBestScore;
int iterationDepth;
int64_t solutionTime;
int64_t solutionNodes;
Move expectedMove;
Move expectedMoves[EXPECTED_MOVES_ROOM];
int expectedMoveCount = 0;
int64_t rateStartTime;
float previousBestScore = 0.0f;
int rootMoveCount;
RelaxedAtomic<bool> analysisSearch = false;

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
        solutionNodes = static_cast<int64_t>(searchNodes());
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
    return searchElapsed() > softTimeLimit + TIME_ALLOWANCE;
}

// The clock plan's view of the running search: a count of new best moves
// that halves at every iteration (the first iteration's own do not count),
// this iteration's new best moves, and when the running iteration began.
float planChanges = 0.0f;
int iterationChanges = 0;
int64_t iterationStart = 0;

inline bool planRunning() { return clockPlanActive.load(std::memory_order_acquire); }

// How far the score has dropped below the last iteration's, in pawns.  Only
// after the first iteration: before it the last score is another search's,
// perhaps of another game.
float planScoreDrop(bool firstIteration) {
    return firstIteration ? 0.0f : std::max(previousBestScore - rootBestScore, 0.0f);
}

// Between root moves on a clock plan: the maximum ends the search after any
// root move, the target (grown by this iteration's changes and drop) after
// any but the first, and never in the first iteration, whose move is the
// least the engine answers with.
bool planTimeUp(bool firstMove, bool firstIteration) {
    if (!planRunning()) return false;
    const ClockPlan plan = runningClockPlan();
    const int64_t elapsed = clockMicros() - planStart;
    if (elapsed >= plan.maximum) return true;
    if (firstMove || firstIteration) return false;
    return elapsed >= planTarget(plan, planChanges + static_cast<float>(iterationChanges), planScoreDrop(false));
}

// After a completed iteration on a clock plan: true when the search ends.
bool planEndsIterations(int firstDepth) {
    const int64_t now = clockMicros();
    const bool firstIteration = iterationDepth == firstDepth;
    planChanges = firstIteration ? 0.0f : planChanges / 2 + static_cast<float>(iterationChanges);
    const int64_t lastIteration = now - iterationStart;
    iterationStart = now;
    if (!planRunning()) return false;
    return planEndsSearch(runningClockPlan(), now - planStart, lastIteration, planChanges,
                          planScoreDrop(firstIteration));
}

// The table's move for the root, when it has one that is legal here: the
// answer when the clock leaves no time for a search.
bool tableRootMove(Position* pos, const Move* first, const Move* last, Move* out) {
    HashEntry entry;
    if (hashFind(pos->keys.hashKey, pos->sideToMove, &entry) == nullptr) return false;
    const Move stored = storedMove(entry);
    for (const Move* m = first; m < last; ++m) {
        if (sameMove(*m, stored) && moveKeepsKingSafe(pos, *m)) {
            *out = *m;
            return true;
        }
    }
    return false;
}

// One iteration over the root list; illegal moves are deleted.  A move that
// joins the lines (with one line: each new best move) takes its rank's place
// at the front of the list.  Returns the new end of the list.
Move* searchRoot(SearchThread* t, Move* first, Move* last, bool firstIteration) {
    Position* const pos = t->pos;
    const int32_t side = pos->sideToMove;
    beginRootLines();
    Move* m = first;
    while (m < last) {
        makeMove(pos, *m);
        if (kingAttacked(pos, side)) {
            unmakeMove(pos);
            std::memmove(m, m + 1, static_cast<size_t>(last - m - 1) * sizeof(Move));
            --last;
            continue;
        }
        const float threshold = rootLineThreshold();
        const float a = threshold > -MATE_BOUND ? threshold : -MATE_BOUND;
        pos->sideToMove = -side;
        // An iteration of one ply has only the quiescence search below the
        // root move.
        const int below = iterationDepth - ONE_PLY;
        const float v = below > 0 ? -alphaBeta(t, settings.nullMoveReduction, true, -MATE_BOUND, -a, below)
                                  : -quiesce(t, -MATE_BOUND, -a);
        pos->sideToMove = side;
        unmakeMove(pos);

        if (v > threshold && !aborted()) {
            const Move entering = *m;
            const int rank = insertRootLine(entering, v, iterationDepth);
            std::memmove(first + rank + 1, first + rank,
                         static_cast<size_t>(m - first - rank) * sizeof(Move));
            first[rank] = entering;
            if (rank == 0) {
                if (m != first) ++iterationChanges;
                rootBestMove = entering;
                rootBestScore = v;
                if (rootOptions.shownLines <= 1) printThinking(rootBestMove, rootBestScore, iterationDepth);
                recordSolution(entering);
            }
            // The last line is a mate: no other move can join the lines.
            if (rootLineThreshold() >= MATE_BOUND && iterationDepth > 2 * ONE_PLY) return last;
        }
        if (softTimeUp(m == first) || planTimeUp(m == first, firstIteration)) {
            raiseAbort();
            return last;
        }
        ++m;
    }
    return last;
}

// The last report: the lines (a weaker level plays one of them, which then
// stands first), or the best move as every iteration has reported it.
void reportSearchEnd() {
    RootLine lines[MAX_ROOT_LINES];
    const int count = finalRootLines(lines);
    if (count > 1 && rootOptions.choiceMargin > 0.0f) {
        const int chosen = chooseLineAtRandom(lines, count, rootOptions.choiceMargin, levelRandom);
        std::swap(lines[0], lines[chosen]);
        rootBestMove = lines[0].move;
        rootBestScore = lines[0].score;
    }
    if (rootOptions.shownLines > 1 && count > 0) {
        printRootLines(lines, count < rootOptions.shownLines ? count : rootOptions.shownLines);
        return;
    }
    printThinking(rootBestMove, rootBestScore, iterationDepth);
}

}  // namespace

UndoEntry* searchDepthLimit(const Position* pos) {
    // A node at the depth limit may still make one horizon move, so the
    // limit stays one entry below the last.
    UndoEntry* const stackTop = const_cast<UndoEntry*>(pos->undoStack) + (UNDO_ENTRIES - 2);
    return stackTop - pos->undoTop > ROOT_DEPTH ? pos->undoTop + ROOT_DEPTH : stackTop;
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

void iterate(int maxDepth, int firstDepth) {
    SearchThread* const t = &mainSearch;
    Position* const pos = t->pos;
    if (gameLogEnabled) openGameLog();

    abortSearch.store(0, std::memory_order_relaxed);
    startMainSearch();
    searchNodeStop = rootOptions.nodeBudget != 0 ? rootOptions.nodeBudget : UINT64_MAX;
    startRootLines();
    solutionTime = 0;
    rootBestMove.from = rootBestMove.to = 0;

    // The side to move could take the king: not a position to search.
    if (kingAttacked(pos, -pos->sideToMove)) return;

    // The stamps are reset before the book's move generation too, so that a
    // book move carries no check flag from stale maps.
    resetCheckMaps(pos);
    if (!bookDisabled && !analysisSearch &&
        chooseRootBookMove(pos, rootOptions.searchMoves,
                           rootOptions.searchMoves + rootOptions.searchMoveCount, &rootBestMove))
        return;

    preprocessRoot(pos);
    resetCheckMaps(pos);
    Move list[MAX_MOVES];
    Move* end = generateMoves(pos, list);
    Pos += static_cast<uint64_t>(end - list);
    end = restrictRootMoves(list, end);
    sortMoves(list, end, pos->sideToMove, SORTED_MOVES);

    // On a clock plan the table's move for the root (an earlier, deeper
    // search's, read before this search makes the table's older entries
    // stale) is the answer when the plan has no time beyond the first
    // iteration, and the stand-in for a search stopped before its first root
    // move came back.
    Move tableMove{};
    const bool haveTableMove = planRunning() && tableRootMove(pos, list, end, &tableMove);
    if (haveTableMove && (planOptimum == 0 || clockMicros() - planStart >= planMaximum)) {
        rootBestMove = tableMove;
        rootBestScore = previousBestScore;
        return;
    }

    searchStartTime = clockMicros();
    thinkingStartTime = searchStartTime.load();
    hashChecksData = rootOptions.threads > 1;
    hashNewSearch();
    rateStartTime = clockMicros();

    if (maxDepth < firstDepth) {
        iterationDepth = 2 * ONE_PLY - 1;
        printThinking(rootBestMove, rootBestScore, iterationDepth);
        return;
    }

    // A long game leaves less than the full reserve on the undo stack.
    pos->depthLimit = searchDepthLimit(pos);
    if (end != list) startHelpers(rootOptions.threads, list, end, firstDepth, maxDepth);
    planChanges = 0.0f;
    iterationStart = clockMicros();
    for (iterationDepth = firstDepth;; ) {
        rootBestScore = -MATE_SCORE;
        iterationChanges = 0;
        if (end == list) {
            rootMoveCount = 0;
            break;
        }
        end = searchRoot(t, list, end, iterationDepth == firstDepth);
        rootMoveCount = static_cast<int>(end - list);
        if (aborted()) break;
        completeRootLines();
        // One root move needs no deeper search, unless the moves to search
        // were chosen (an analysis of one move).
        if (rootLinesAllMates() || (rootMoveCount <= 1 && rootOptions.searchMoveCount == 0)) break;
        const bool planEnds = planEndsIterations(firstDepth);
        previousBestScore = rootBestScore;
        if (planEnds) break;
        iterationDepth += ONE_PLY;
        if (iterationDepth > maxDepth) {
            iterationDepth -= 1;
            break;
        }
        // Several lines are reported once their iteration is complete (the
        // last iteration's by the end of the search).
        if (rootOptions.shownLines > 1) printRootLines(rootLines, rootLineCount);
    }
    stopHelpers();
    // An iteration stopped before its first root move came back has no
    // score of its own (-MATE_SCORE would read as being mated): the best move is
    // the last iteration's, and so is its score.
    if (aborted() && rootBestScore == -MATE_SCORE && !isNoMove(rootBestMove))
        rootBestScore = previousBestScore;
    // Stopped before any root move came back (a time guard or a stop right
    // at the start): no move would read as "no legal move", so the engine
    // plays the first legal move of the sorted list instead (on a clock
    // plan the table's move for the root comes first, when it had one).
    if (aborted() && isNoMove(rootBestMove)) {
        if (haveTableMove) rootBestMove = tableMove;
        if (haveTableMove || firstLegalMove(pos, list, end, &rootBestMove)) rootBestScore = previousBestScore;
    }
    reportSearchEnd();
}

}  // namespace varno
