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

#include "movegen/cells.h"
#include "movegen/movegen.h"

namespace varno {

bool moveKeepsKingSafe(Position* pos, const Move& move) {
    const int side = pos->sideToMove;
    if (move.kind == KIND_CASTLE_QUEEN || move.kind == KIND_CASTLE_KING) {
        // Rare, and the rook moves too: use the real thing.
        makeMove(pos, move);
        const bool safe = !kingAttacked(pos, side);
        unmakeMove(pos);
        return safe;
    }
    int32_t* cells = pos->board + CELL_OFFSET;
    const int from = move.from >> 2;
    const int to = move.to >> 2;
    const int32_t moverCell = cells[from];
    const int32_t targetCell = cells[to];
    // What lands on `to` only matters as a blocker of the mover's colour, so
    // a promoting pawn may stand in for its new piece.
    cells[to] = moverCell;
    cells[from] = 0;
    int32_t passedCell = 0;
    const int passed = (move.to - 64 * side) >> 2;   // en passant: the taken pawn
    if (move.kind == KIND_EN_PASSANT) {
        passedCell = cells[passed];
        cells[passed] = 0;
    }
    const int king = (move.piece == KING || move.piece == -KING) ? move.to : kingSquare(pos, side);
    const bool attacked = side > 0 ? attackedByBlack(pos, king) : attackedByWhite(pos, king);
    if (move.kind == KIND_EN_PASSANT) cells[passed] = passedCell;
    cells[from] = moverCell;
    cells[to] = targetCell;
    return !attacked;
}

uint64_t perft(Position* pos, int depth) {
    if (depth <= 0) return 1;
    Move list[MAX_MOVES];
    Move* end = generateMoves(pos, list);
    uint64_t nodes = 0;
    if (depth == 1) {
        for (Move* m = list; m < end; ++m) nodes += moveKeepsKingSafe(pos, *m);
        return nodes;
    }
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
