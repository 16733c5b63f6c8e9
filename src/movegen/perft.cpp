// Perft and divide: counting the legal move sequences of a given length, the
// standard check of a move generator.
//
// Interior nodes make every generated move and keep it when the mover's king
// is not attacked afterwards.  The last ply is counted in bulk: each move is
// still tested for legality, but on the board cells alone (the same attack
// test on the board that makeMove would leave), without the keys, lists and
// undo entry that the full make and unmake maintain.
#include <chrono>
#include <cinttypes>
#include <cstdio>

#include "movegen/attack_rays.h"
#include "movegen/movegen.h"

namespace varno {

namespace {

// The legality test of the last ply for the mover SIDE, whose king stands on
// `king` before the move.
template <int SIDE>
VARNO_INLINE bool keepsKingSafe(Position* pos, const Move& move, int king) {
    if (move.kind == KIND_CASTLE_QUEEN || move.kind == KIND_CASTLE_KING) {
        // Rare, and the rook moves too: use the real thing.
        makeMove(pos, move);
        const bool safe = !kingAttacked(pos, SIDE);
        unmakeMove(pos);
        return safe;
    }
    // Square codes are byte offsets of the cells from the cell of a1.
    char* cells = reinterpret_cast<char*>(pos->board + CELL_OFFSET);
    int32_t* from = reinterpret_cast<int32_t*>(cells + move.from);
    int32_t* to = reinterpret_cast<int32_t*>(cells + move.to);
    const int32_t moverCell = *from;
    const int32_t targetCell = *to;
    // What lands on `to` only matters as a blocker of the mover's colour, so
    // a promoting pawn may stand in for its new piece.
    *to = moverCell;
    *from = 0;
    if (move.from == king) king = move.to;
    bool attacked;
    if (move.kind == KIND_EN_PASSANT) {
        int32_t* passed = reinterpret_cast<int32_t*>(cells + move.to - 64 * SIDE);
        const int32_t passedCell = *passed;   // the taken pawn, beside the mover
        *passed = 0;
        attacked = SIDE > 0 ? blackAttacks(pos, king) : whiteAttacks(pos, king);
        *passed = passedCell;
    } else {
        attacked = SIDE > 0 ? blackAttacks(pos, king) : whiteAttacks(pos, king);
    }
    *from = moverCell;
    *to = targetCell;
    return !attacked;
}

template <int SIDE>
uint64_t countLegal(Position* pos, const Move* first, const Move* end) {
    const int king = kingSquare(pos, SIDE);
    uint64_t nodes = 0;
    for (const Move* m = first; m < end; ++m) nodes += keepsKingSafe<SIDE>(pos, *m, king);
    return nodes;
}

}  // namespace

bool moveKeepsKingSafe(Position* pos, const Move& move) {
    return pos->sideToMove > 0 ? keepsKingSafe<1>(pos, move, kingSquare(pos, 1))
                               : keepsKingSafe<-1>(pos, move, kingSquare(pos, -1));
}

uint64_t perft(Position* pos, int depth) {
    if (depth <= 0) return 1;
    Move list[MAX_MOVES];
    Move* end = generateMoves(pos, list);
    uint64_t nodes = 0;
    if (depth == 1)
        return pos->sideToMove > 0 ? countLegal<1>(pos, list, end) : countLegal<-1>(pos, list, end);
    for (Move* m = list; m < end; ++m) {
        makeMove(pos, *m);
        if (!kingAttacked(pos, pos->sideToMove)) {
            pos->sideToMove = -pos->sideToMove;
            nodes += perft(pos, depth - 1);
            pos->sideToMove = -pos->sideToMove;
        }
        unmakeMove(pos);
    }
    return nodes;
}

void perftCommand(int depth, bool divide) {
    if (depth < 1) return;
    Position* pos = &position;
    const auto start = std::chrono::steady_clock::now();
    uint64_t total = 0;
    if (divide) {
        Move list[MAX_MOVES];
        Move* end = generateMoves(pos, list);
        char text[8];
        for (Move* m = list; m < end; ++m) {
            makeMove(pos, *m);
            if (!kingAttacked(pos, pos->sideToMove)) {
                pos->sideToMove = -pos->sideToMove;
                const uint64_t nodes = perft(pos, depth - 1);
                pos->sideToMove = -pos->sideToMove;
                printf("%s: %" PRIu64 "\n", moveToCoordinate(*m, text), nodes);
                total += nodes;
            }
            unmakeMove(pos);
        }
    } else {
        total = perft(pos, depth);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    double seconds = elapsed.count();
    if (seconds < 1e-6) seconds = 1e-6;
    printf("perft %d: %" PRIu64 " nodes, %.3f s, %.2f M nodes/s\n", depth, total, seconds,
           static_cast<double>(total) / seconds / 1e6);
    fflush(stdout);
}

}  // namespace varno
