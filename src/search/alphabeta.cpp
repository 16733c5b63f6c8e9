// The alpha-beta search below the root: fail-soft with full windows, depth
// in 1/256 ply, repetition and fifty-move draws, table cutoffs, check
// extension with a shallow test, verified null move, preCut, internal
// iterative deepening, fractional extensions and a horizon estimate.
#include <cstring>

#include "eval/eval.h"
#include "movegen/attack_rays.h"
#include "movegen/movegen.h"
#include "position/position.h"
#include "position/settings.h"
#include "position/units.h"
#include "search/alphabeta.h"
#include "search/busy_moves.h"
#include "search/quiesce.h"
#include "search/tablebase.h"
#include "search/threads.h"
#include "search/timeman.h"
#include "search/ttable.h"

namespace varno {

namespace {

// Repetition probe with the table's own slot rule.  Returns -1 when the
// node is a draw (the key is on the path or in the game, or is zero and so
// cannot be stored), NO_FREE_SLOT when the key is absent but the table has
// no empty slot left (the node is then searched without a mark), otherwise
// the empty slot the node will mark.
constexpr int NO_FREE_SLOT = -2;
inline int repetitionSlot(const Position* pos) {
    const uint64_t key = pos->keys.hashKey;
    uint32_t i = (static_cast<uint32_t>(key) ^ static_cast<uint32_t>(pos->sideToMove) ^
                  static_cast<uint32_t>(pos->epSquare) ^
                  (static_cast<uint32_t>(pos->castling) << 9)) &
                 (REPETITION_SLOTS - 1);
    for (int probes = 0; probes < REPETITION_SLOTS; probes++) {
        const uint64_t slot = pos->repetition.slots[i];
        if (slot == 0) return key == 0 ? -1 : static_cast<int>(i);
        if (slot == key) return -1;
        i = (i + 1) & (REPETITION_SLOTS - 1);
    }
    return NO_FREE_SLOT;
}

// Neither side has anything but its king.
inline bool bareKings(const Position* pos) {
    int count = 0;
    for (int piece = ROOK; piece <= PAWN; ++piece)
        count += pos->pieceLists[6 + piece].count + pos->pieceLists[6 - piece].count;
    return count == 0;
}

// The null move with R = reduction, and with verify a confirming search one
// ply shallower.  True when the node may return value.
bool nullMoveCutoff(SearchRecord* t, bool verify, float beta, int depth, int reduction,
                    float* value) {
    Position* const pos = t->pos;
    const int d = depth - ONE_PLY - reduction;
    pos->sideToMove = -pos->sideToMove;
    const float v = d > 0 ? -alphaBeta(t, 0, verify, -beta, -beta + NULL_WINDOW, d)
                          : -quiesce(t, -beta, -beta + NULL_WINDOW);
    pos->sideToMove = -pos->sideToMove;
    if (v < beta) return false;
    *value = v;
    if (!verify) return true;
    const float w = alphaBeta(t, settings.nullMoveReduction, false, beta - NULL_WINDOW, beta,
                              depth - ONE_PLY);
    return w >= beta;
}

// preCut: look one move ahead into the table, computing each child's key by
// three XORs instead of making the move.  A child entry deep enough whose
// value for it is at most -beta refutes this node.  Special moves are
// treated as plain piece moves, so their child key can be wrong; that only
// costs a useless probe.  Only the entry's score is used, never its move:
// the entry is judged by its check alone, which with several threads also
// covers its data (ttable.h).
bool preCut(Position* pos, const Move* first, const Move* last, float alpha, float beta,
            int depth, float* value) {
    const uint64_t key = pos->keys.hashKey;
    const int32_t childSide = -pos->sideToMove;
    for (const Move* m = first; m < last; ++m) {
        const int from = squareNumber(m->from), to = squareNumber(m->to);
        const int mover = pieceAt(pos, m->from) + 6;
        const int target = pieceAt(pos, m->to) + 6;
        const uint64_t child = key ^ KeyTable[mover][from].hashKey ^ KeyTable[mover][to].hashKey ^
                               KeyTable[target][to].hashKey;
        HashEntry entry;
        if (!hashFind(child, childSide, &entry)) continue;
        if (!(entry.depth >= depth - ONE_PLY || entry.anyDepth)) continue;
        if (entry.bound != BOUND_EXACT && entry.bound != BOUND_UPPER) continue;
        float s = -(entry.score / 64.0f);
        if (s >= beta) {
            s = mateDistance(s);
            hashStore(pos, depth, s, alpha, beta, *m, false);
            *value = s;
            return true;
        }
    }
    return false;
}

// Moves the stored best move of an entry to the front of the sorted list;
// a stored move that is not in the list is no move of this position.
void useStoredMove(const HashEntry& entry, Move* first, Move* last) {
    const Move stored = storedMove(entry);
    if (isNoMove(stored)) return;
    for (Move* m = first; m < last; ++m) {
        if (sameMove(*m, stored)) {
            const Move keep = *m;
            *m = *first;
            *first = keep;
            return;
        }
    }
}

// Checking moves get a full ply up to depth 1280 and less above; nodes with
// few moves get at least half a ply for every move.
inline int extension(const Move& m, int depth, bool fewMoves) {
    int ext = 0;
    if (m.checks) {
        const int scaled = settings.checkExtension * settings.checkExtensionScale / depth;
        ext = scaled < settings.checkExtension ? scaled : settings.checkExtension;
    }
    if (fewMoves && ext < ONE_PLY / 2) ext = ONE_PLY / 2;
    return ext;
}

// A table result into the transposition table: the window each bound
// needs, and for a draw an entry valid at every depth.
void storeTablebaseResult(Position* pos, int depth, float v, int bound) {
    if (bound == BOUND_LOWER) hashStore(pos, depth, v, -MATE_SCORE, v, Move{}, false);
    else if (bound == BOUND_UPPER) hashStore(pos, depth, v, v, MATE_SCORE, Move{}, false);
    else hashStore(pos, depth, v, -MATE_SCORE, MATE_SCORE, Move{}, true);
}

}  // namespace

int nullMoveMaterial(const Position* pos) {
    const int s = pos->sideToMove > 0 ? 1 : -1;
    const PieceList* lists = pos->pieceLists + 6;
    return 10 * lists[s * ROOK].count + 6 * lists[s * BISHOP].count +
           18 * lists[s * QUEEN].count + 6 * lists[s * KNIGHT].count + lists[s * PAWN].count;
}

int moveExtension(const Move& m, int depth, int moveCount) {
    return extension(m, depth, moveCount <= 10);
}

float alphaBeta(SearchRecord* t, int nullReduction, bool verify, float alpha, float beta, int depth) {
    Position* const pos = t->pos;
    // 1. Time poll at every second node while a hard limit (or on node time
    // a node deadline) is set.
    if (t->pollCounter++ != 0 && (hardTimeLimit != 0 || searchNodeDeadline != 0)) {
        t->pollCounter = 0;
        if (hardTimeUp(t)) {
            raiseSearchStop();
            return 0.0f;
        }
    }
    // A node budget (UCI's "go nodes", a weaker level's) ends the search
    // like a time-out.  Once the search is stopped no node searches on: the
    // null move, the internal deepening and the first move of every node on
    // the way back would otherwise each search a whole subtree (and store
    // nothing), which from a deep iteration takes minutes.
    if (nodeBudgetSpent(t) || stopRaised()) return 0.0f;

    // 2-3. Repetition of a game or path position, fifty-move rule.
    const int repSlot = repetitionSlot(pos);
    if (repSlot == -1) return 0.0f;
    if (pos->halfmoveClock >= 100) return 0.0f;

    // 4. Table probe: a deep enough entry decides the node, or, when its
    // bound falls inside the window, rules out the null move here.
    const uint64_t key = pos->keys.hashKey;
    const int32_t side = pos->sideToMove;
    HashEntry entry;
    HashEntry* const slot = hashFind(key, side, &entry);
    if (slot && (entry.depth >= depth || entry.anyDepth)) {
        const float s = entry.score / 64.0f;
        switch (entry.bound) {
            case BOUND_EXACT: return s;
            case BOUND_UPPER:
                if (s <= alpha) return s;
                if (s < beta) nullReduction = 0;
                break;
            case BOUND_LOWER:
                if (s >= beta) return s;
                if (s > alpha) nullReduction = 0;
                break;
            default: break;
        }
    }

    // Endgame tables, right after a capture or a pawn move: a result they
    // know ends the node, stored as the bound it is (a win may still be a
    // mate, a loss being mated); a draw holds at every depth.
    if (tablebaseNodeWanted(pos, depth)) {
        float v;
        int bound;
        if (probeTablebase(pos, &v, &bound)) {
            if (!stopRaised()) storeTablebaseResult(pos, depth, v, bound);
            return v;
        }
    }

    // 5. Bare kings are a draw.
    if (bareKings(pos)) return 0.0f;

    // 6-8. In check: extend, unless the checking move was extended already,
    // and take the ply back when a shallow search shows no threat above
    // alpha.  Otherwise the null move.
    const bool inCheck = kingAttacked(pos, side);
    if (inCheck) {
        if (!pos->undoTop->move.checks) depth += settings.checkExtension;
        const int shallow = depth - 3 * ONE_PLY;
        const float v = shallow > 0
                            ? alphaBeta(t, settings.nullMoveReduction, verify, alpha,
                                        alpha + NULL_WINDOW, shallow)
                            : quiesce(t, alpha, alpha + NULL_WINDOW);
        if (v <= alpha && depth > ONE_PLY) depth -= ONE_PLY;
    } else if (nullReduction != 0 && depth > ONE_PLY && nullMoveMaterial(pos) > 10) {
        float v;
        if (nullMoveCutoff(t, verify, beta, depth, nullReduction, &v)) return v;
    }

    // 9. Generate, with the maps marking the side to move's checking squares.
    pos->sideToMove = -side;
    updateCheckMap(pos);
    pos->sideToMove = side;
    Move list[MAX_MOVES];
    Move* const end = generateMoves(pos, list);
    const int n = static_cast<int>(end - list);
    if (t->qPos != 0) t->Pos += static_cast<uint64_t>(n);

    // 10. preCut.
    if (depth >= 3 * ONE_PLY) {
        float v;
        if (preCut(pos, list, end, alpha, beta, depth, &v)) return v;
    }

    // 11. Order: the stored move first, found by internal iterative
    // deepening when the table has nothing for this position.  The slot
    // found at step 4 is read again as it stands now: the searches since
    // may have rewritten it.
    sortMoves(list, end, side, SORTED_MOVES);
    Move bestMove{};
    if (slot) entry = readSlot(slot);
    if (slot && entry.depth >= depth - 2 * ONE_PLY) {
        useStoredMove(entry, list, end);
    } else if (depth > 2 * ONE_PLY) {
        alphaBeta(t, settings.nullMoveReduction, verify, alpha, beta, depth - 2 * ONE_PLY);
        if (!slot && hashFind(key, side, &entry)) useStoredMove(entry, list, end);
    }

    // 12. Mark the path position for the repetition test of the subtree.
    uint64_t unmarked = 0;
    uint64_t* const mark = repSlot >= 0 ? &pos->repetition.slots[repSlot] : &unmarked;
    *mark = key;
    const float positional = evaluatePosition(pos, &t->caches);

    // 13. Move loop.
    float best = -MATE_SCORE;
    float a = alpha;
    bool noneTried = true;
    const float side_f = static_cast<float>(side);
    const float margin = 1.0f - settings.standPatBonus;
    const bool fewMoves = n <= 10;
    // With several threads a move another thread is searching from here is
    // put off once, to the end of the list (busy_moves.h); the moves from
    // putOffFrom on have been put off already.
    const bool marking = busyMovesMarked && depth >= BUSY_MOVE_MIN_DEPTH;
    const uint64_t markKey = key ^ static_cast<uint64_t>(static_cast<int64_t>(side));
    Move* putOffFrom = end;
    for (Move* m = list; m < end; ++m) {
        const int d = depth - ONE_PLY + extension(*m, depth, fewMoves);
        float v;
        if (d > 0 && pos->undoTop < pos->depthLimit) {
            uint64_t busyMark = 0;
            if (marking) {
                busyMark = busyMoveMark(markKey, *m);
                if (m > list && m < putOffFrom && moveIsBusy(busyMark)) {
                    const Move later = *m;
                    std::memmove(m, m + 1, static_cast<size_t>(end - m - 1) * sizeof(Move));
                    end[-1] = later;
                    --putOffFrom;
                    --m;   // the next move stands where this one stood
                    continue;
                }
            }
            ++t->moves;
            makeMove(pos, *m);
            prefetchHashBucket(pos->keys.hashKey, -side);
            prefetchEvalEntries(&t->caches, pos->keys);
            if (updateCheckMap(pos)) {
                unmakeMove(pos);
                continue;
            }
            if (marking) markMoveBusy(busyMark);
            pos->sideToMove = -side;
            v = -alphaBeta(t, settings.nullMoveReduction, verify, -beta, -a, d);
            pos->sideToMove = side;
            unmakeMove(pos);
            if (marking) clearBusyMove(busyMark);
        } else {
            // Horizon: a move whose estimate cannot beat best is valued at
            // its estimate without being made.
            const float estimate = side_f * (positional + m->score) + margin;
            if (estimate > best) {
                ++t->moves;
                // The prefetch in each branch of the make, as in the
                // quiescence search.
                if (isSpecialKind(m->kind)) {
                    makeSpecialMove(pos, *m);
                    prefetchEvalEntries(&t->caches, pos->keys);
                } else {
                    makeMove(pos, *m);
                    prefetchEvalEntries(&t->caches, pos->keys);
                }
                if (kingUnderAttack(pos, side)) {
                    unmakeMove(pos);
                    continue;
                }
                pos->sideToMove = -side;
                v = -quiesce(t, -beta, -a);
                pos->sideToMove = side;
                unmakeMove(pos);
            } else {
                v = estimate;
            }
        }
        // The budget is looked at after every move too: the quiescence
        // searches of a node's horizon moves can add up to thousands of
        // nodes that no alpha-beta node would otherwise count.
        if (stopRaised() || nodeBudgetSpent(t)) {
            *mark = 0;
            return mateDistance(best);
        }
        noneTried = false;
        if (v > best) {
            best = v;
            bestMove = *m;
            if (v >= beta) break;
            if (v > a) a = v;
        }
    }

    // 14-15. Store and return; without a legal move the node is mate or
    // stalemate at every depth.
    if (noneTried) {
        best = inCheck ? -MATE_SCORE : 0.0f;
        if (!stopRaised()) hashStore(pos, depth, best, -MATE_SCORE, MATE_SCORE, Move{}, true);
    } else {
        best = mateDistance(best);
        if (!stopRaised()) hashStore(pos, depth, best, alpha, beta, bestMove, false);
    }
    *mark = 0;
    return best;
}

}  // namespace varno
