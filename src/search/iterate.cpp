// Iterative deepening and the root move loop: the book first, then one
// iteration per ply over the root moves until the depth, a mate, a single
// legal move or the clock ends the search.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "book/book_file.h"
#include "book/book_probe.h"
#include "eval/eval.h"
#include "movegen/movegen.h"
#include "position/position.h"
#include "position/relaxed_atomic.h"
#include "position/settings.h"
#include "position/units.h"
#include "search/alphabeta.h"
#include "search/busy_moves.h"
#include "search/clock_plan.h"
#include "search/gamelog.h"
#include "search/iterate.h"
#include "search/level_choice.h"
#include "search/multipv.h"
#include "search/quiesce.h"
#include "search/tablebase.h"
#include "search/thinking.h"
#include "search/threads.h"
#include "search/timeman.h"
#include "search/ttable.h"

namespace varno {

RelaxedAtomic<bool> analysisSearch = false;

namespace {

constexpr int ROOT_DEPTH = MAX_SEARCH_PLIES;   // undo entries the search may use

// Every search starts its check stamps at 1.  The maps are wiped as well:
// a mark left by an earlier search would otherwise match again once the
// counter climbs back to its value and flag a move as checking that is not,
// so two equal searches would differ in their extensions.
void resetCheckMaps(Position* pos) {
    std::memset(pos->checkStamps, 0, sizeof pos->checkStamps);
    pos->whiteCheckStamp = pos->blackCheckStamp = 1;
}

// The soft limit ends the search between root moves unless the score has
// fallen by scoreMargin or more; never after the first root move.
bool softTimeUp(const SearchRecord* s, bool firstMove) {
    if (firstMove || softTimeLimit == 0) return false;
    if (!(s->bestScore > s->previousBestScore - settings.scoreMargin)) return false;
    return searchElapsed() > softTimeLimit + TIME_ALLOWANCE;
}

// The clock plan's view of the main search: a count of new best moves that
// halves at every iteration (the first iteration's own do not count), this
// iteration's new best moves, when the running iteration began, and the
// depth of the first iteration.
float planChanges = 0.0f;
int iterationChanges = 0;
int64_t iterationStart = 0;
int planFirstDepth = 0;

inline bool planRunning() { return clockPlanActive.load(std::memory_order_acquire); }

// How far the score has dropped below the last iteration's, in pawns.  Only
// after the first iteration: before it the last score is another search's,
// perhaps of another game.
float planScoreDrop(const SearchRecord* s, bool firstIteration) {
    return firstIteration ? 0.0f : std::max(s->previousBestScore - s->bestScore, 0.0f);
}

// Between root moves on a clock plan: the maximum ends the search after any
// root move, the target (grown by this iteration's changes and drop) after
// any but the first, and never in the first iteration, whose move is the
// least the engine answers with.
bool planTimeUp(const SearchRecord* s, bool firstMove) {
    if (!planRunning()) return false;
    const ClockPlan plan = runningClockPlan();
    const int64_t elapsed = clockMicros() - planStart;
    if (elapsed >= plan.maximum) return true;
    if (firstMove || s->depth == planFirstDepth) return false;
    return elapsed >= planTarget(plan, planChanges + static_cast<float>(iterationChanges), planScoreDrop(s, false));
}

// After a completed iteration on a clock plan: true when the search ends.
bool planEndsIterations(const SearchRecord* s) {
    const int64_t now = clockMicros();
    const bool firstIteration = s->depth == planFirstDepth;
    planChanges = firstIteration ? 0.0f : planChanges / 2 + static_cast<float>(iterationChanges);
    const int64_t lastIteration = now - iterationStart;
    iterationStart = now;
    if (!planRunning()) return false;
    return planEndsSearch(runningClockPlan(), now - planStart, lastIteration, planChanges,
                          planScoreDrop(s, firstIteration));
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

// The last report: the lines (a weaker level plays one of them, which then
// stands first), or the best move as every iteration has reported it.
void reportSearchEnd(SearchRecord* s) {
    RootLine lines[MAX_ROOT_LINES];
    const int count = finalRootLines(s, lines);
    if (count > 1 && s->options.choiceMargin > 0.0f) {
        const int chosen = chooseLineAtRandom(lines, count, s->options.choiceMargin, levelRandom);
        std::swap(lines[0], lines[chosen]);
        s->bestMove = lines[0].move;
        s->bestScore = lines[0].score;
    }
    if (s->options.shownLines > 1 && count > 0) {
        printRootLines(lines, count < s->options.shownLines ? count : s->options.shownLines);
        return;
    }
    printThinking(s->bestMove, s->bestScore, reportedDepth(s));
}

}  // namespace

Move* searchRoot(SearchRecord* t, Move* first, Move* last) {
    Position* const pos = t->pos;
    const int32_t side = pos->sideToMove;
    const bool main = t == &mainSearch;
    beginRootLines(t);
    Move* m = first;
    while (m < last) {
        makeMove(pos, *m);
        if (kingAttacked(pos, side)) {
            unmakeMove(pos);
            std::memmove(m, m + 1, static_cast<size_t>(last - m - 1) * sizeof(Move));
            --last;
            continue;
        }
        const float threshold = rootLineThreshold(t);
        const float a = threshold > -MATE_BOUND ? threshold : -MATE_BOUND;
        pos->sideToMove = -side;
        // An iteration of one ply has only the quiescence search below the
        // root move.
        const int below = t->depth - ONE_PLY;
        const float v = below > 0 ? -alphaBeta(t, settings.nullMoveReduction, true, -MATE_BOUND, -a, below)
                                  : -quiesce(t, -MATE_BOUND, -a);
        pos->sideToMove = side;
        unmakeMove(pos);
        // A helper leaves at once; the main search goes through the rest
        // of its list (deleting the illegal moves) as it always has.
        if (!main && stopRaised()) return last;

        if (v > threshold && !stopRaised()) {
            const Move entering = *m;
            const int rank = insertRootLine(t, entering, v, t->depth);
            std::memmove(first + rank + 1, first + rank,
                         static_cast<size_t>(m - first - rank) * sizeof(Move));
            first[rank] = entering;
            if (rank == 0) {
                if (main && m != first) ++iterationChanges;
                t->bestMove = entering;
                t->bestScore = v;
                if (main && t->options.shownLines <= 1) printThinking(t->bestMove, t->bestScore, t->depth);
                if (main && t->onBestMove != nullptr) t->onBestMove(t, entering);
            }
            // The last line is a mate: no other move can join the lines.
            if (rootLineThreshold(t) >= MATE_BOUND && t->depth > 2 * ONE_PLY) return last;
        }
        if (main && (softTimeUp(t, m == first) || planTimeUp(t, m == first))) {
            raiseSearchStop();
            return last;
        }
        ++m;
    }
    return last;
}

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
    SearchRecord* const t = &mainSearch;
    Position* const pos = t->pos;
    if (gameLogEnabled) openGameLog();

    startTablebaseSearch();

    // The side to move could take the king: not a position to search.
    if (kingAttacked(pos, -pos->sideToMove)) return;

    // The stamps are reset before the book's move generation too, so that a
    // book move carries no check flag from stale maps.
    resetCheckMaps(pos);
    if (!bookDisabled && !analysisSearch &&
        chooseRootBookMove(pos, t->options.searchMoves, t->options.searchMoves + t->options.searchMoveCount,
                           &t->bestMove))
        return;

    preprocessRoot(pos);
    resetCheckMaps(pos);
    Move list[MAX_MOVES];
    Move* end = generateMoves(pos, list);
    t->Pos += static_cast<uint64_t>(end - list);
    end = restrictRootMoves(t->options, list, end);
    // In the endgame tables only the moves that keep the best result.
    if (tablebaseMen != 0) end = rankRootByTablebase(pos, list, end);
    sortMoves(list, end, pos->sideToMove, SORTED_MOVES);

    // On a clock plan the table's move for the root (an earlier, deeper
    // search's, read before this search makes the table's older entries
    // stale) is the answer when the plan has no time beyond the first
    // iteration, and the stand-in for a search stopped before its first root
    // move came back.
    Move tableMove{};
    const bool haveTableMove = planRunning() && tableRootMove(pos, list, end, &tableMove);
    if (haveTableMove && (planOptimum == 0 || clockMicros() - planStart >= planMaximum)) {
        t->bestMove = tableMove;
        t->bestScore = t->previousBestScore;
        return;
    }

    searchStartTime = clockMicros();
    thinkingStartTime = searchStartTime.load();
    hashChecksData = t->options.threads > 1;
    busyMovesMarked = t->options.threads > 1;
    hashNewSearch();
    t->rateStartTime = clockMicros();

    if (maxDepth < firstDepth) {
        // Nothing to search: reported as a search of one ply done.
        t->completedDepth = ONE_PLY;
        t->depthDone = true;
        printThinking(t->bestMove, t->bestScore, reportedDepth(t));
        return;
    }

    // A long game leaves less than the full reserve on the undo stack.
    pos->depthLimit = searchDepthLimit(pos);
    if (end != list) startHelpers(t->options.threads, list, end, firstDepth, maxDepth);
    planChanges = 0.0f;
    planFirstDepth = firstDepth;
    iterationStart = clockMicros();
    for (t->depth = firstDepth;; ) {
        t->bestScore = -MATE_SCORE;
        iterationChanges = 0;
        if (end == list) {
            t->rootMoveCount = 0;
            break;
        }
        enterIteration(t->depth);
        end = searchRoot(t, list, end);
        leaveIteration(t->depth);
        t->rootMoveCount = static_cast<int>(end - list);
        if (stopRaised()) break;
        completeRootLines(t);
        t->completedDepth = t->depth;
        iterationCompleted(t->depth);
        // One root move needs no deeper search, unless the moves to search
        // were chosen (an analysis of one move); an endless analysis goes on
        // past both.
        if (!t->options.endless &&
            (rootLinesAllMates(t) || (t->rootMoveCount <= 1 && t->options.searchMoveCount == 0)))
            break;
        const bool planEnds = planEndsIterations(t);
        t->previousBestScore = t->bestScore;
        if (planEnds) break;
        if (t->depth + ONE_PLY > maxDepth) {
            t->depthDone = true;
            break;
        }
        t->depth += ONE_PLY;
        // Several lines are reported once their iteration is complete (the
        // last iteration's by the end of the search).
        if (t->options.shownLines > 1) printRootLines(t->lines, t->lineCount);
    }
    // A search that went through its last depth has not been stopped, even
    // when a stop (a helper that got there too, a late stop from another
    // thread) came right after.
    t->stopped = stopRaised() && !t->depthDone;
    // The main search has ended: the stop ends its helpers too.
    stopHelpers();
    // A helper may have searched deeper through than the main search: its
    // move is then the search's (never with one thread).
    takeHelperResult(t, maxDepth);
    // An iteration stopped before its first root move came back has no
    // score of its own (-MATE_SCORE would read as being mated): the best move is
    // the last iteration's, and so is its score.
    if (t->stopped && t->bestScore == -MATE_SCORE && !isNoMove(t->bestMove)) t->bestScore = t->previousBestScore;
    // Stopped before any root move came back (a time guard or a stop right
    // at the start): no move would read as "no legal move", so the engine
    // plays the first legal move of the sorted list instead (on a clock
    // plan the table's move for the root comes first, when it had one).
    if (t->stopped && isNoMove(t->bestMove)) {
        if (haveTableMove) t->bestMove = tableMove;
        if (haveTableMove || firstLegalMove(pos, list, end, &t->bestMove)) t->bestScore = t->previousBestScore;
    }
    reportSearchEnd(t);
}

}  // namespace varno
