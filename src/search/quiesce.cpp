// Quiescence search: stand pat or try captures (and queen promotions) until
// the position is quiet.  Fail-soft, no table, no repetition test, no check
// detection and no time poll.  The stop, the node budget and, on node
// time, the node deadline are tested before every 256th capture
// made, so that a stop ends even a huge capture tree within microseconds;
// the value of a node cut short is never used (the alpha-beta search tests
// the flag after every child).
#include "eval/eval.h"
#include "movegen/attack_rays.h"
#include "movegen/capture_lists.h"
#include "movegen/movegen.h"
#include "position/position.h"
#include "position/settings.h"
#include "search/alphabeta.h"
#include "search/quiesce.h"
#include "search/threads.h"

namespace varno {

// Every capture made counts in qMoves; one in 256 tests for a stop.
constexpr uint64_t STOP_TEST_MASK = 255;

// kingAttacked(pos, pos->sideToMove) after a move, with the attack test
// written into the loop instead of called: it runs after every capture.
static inline bool moverInCheck(const Position* pos) {
    return kingUnderAttack(pos, pos->sideToMove);
}

// Unmakes a move of the capture list: a promotion (special) or a plain
// capture.
static inline void takeBack(Position* pos, bool special) {
    if (special)
        unmakeSpecialMove(pos);
    else
        unmakeCapture(pos);
}

float quiesce(SearchRecord* t, float alpha, float beta) {
    Position* const pos = t->pos;
    const float side = static_cast<float>(pos->sideToMove);
    const float positional = evaluatePosition(pos, &t->caches);
    const float standPat = side * (positional + pos->undoTop->move.score) + settings.standPatBonus;
    if (standPat >= beta) return standPat;
    float best = standPat > alpha ? standPat : alpha;

    // The stack reserve of the search is used up: no capture is tried.  This
    // is tested before generating, which only saves the work.
    if (pos->undoTop >= pos->depthLimit) return best;
    Move list[MAX_MOVES];
    // generateCaptures, with the colour's routine expanded here.
    Move* const end = pos->sideToMove > 0 ? generateWhiteCaptures(pos, list)
                                          : generateBlackCaptures(pos, list);
    if (end == list) return best;
    t->qPos += static_cast<uint64_t>(end - list);

    // The generator's score of the position after the capture, from the
    // mover's side, plus 0.875: one pawn over the child's own stand pat.
    const float margin = 1.0f - settings.standPatBonus;
    for (Move* m = list; m < end; ++m) {
        const float estimate = side * (positional + m->score) + margin;
        if (best >= estimate) continue;
        if ((t->qMoves & STOP_TEST_MASK) == 0 && searchMustStop(t)) return best;
        // Every move of the list but a promotion is a plain capture.
        // The prefetch is written into both branches: after the inline
        // capture it takes the child's keys straight from the registers
        // that computed them, which one shared prefetch after the join
        // cannot.
        const bool special = isSpecialKind(m->kind);
        if (special) {
            makeSpecialMove(pos, *m);
            prefetchEvalEntries(&t->caches, pos->keys);
        } else {
            makeCapture(pos, *m);
            prefetchEvalEntries(&t->caches, pos->keys);
        }
        ++t->qMoves;
        if (moverInCheck(pos)) {
            takeBack(pos, special);
            continue;
        }
        pos->sideToMove = -pos->sideToMove;
        const float v = -quiesce(t, -beta, -best);
        pos->sideToMove = -pos->sideToMove;
        takeBack(pos, special);
        if (v > best) {
            if (v >= beta) return mateDistance(v);
            best = v;
        }
    }
    return best;
}

}  // namespace varno
