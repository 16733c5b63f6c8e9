// Perft and divide: counting the legal move sequences of a given length, the
// standard check of a move generator.
//
// Interior nodes make every generated move and keep it when the mover's king
// is not attacked afterwards.  The last ply is counted in bulk: the pinned
// pieces and whether the king is in check are found once, and only the
// moves that may then be illegal (king moves, en passant, moves of pinned
// pieces, every move in check) are tested, on the bitboards alone (the
// same attack test on the board that makeMove would leave), without the
// keys, lists and undo entry that the full make and unmake maintain.
#include <chrono>
#include <cinttypes>
#include <cstdio>

#include "movegen/attack_rays.h"
#include "movegen/movegen.h"

namespace varno {

namespace {

// The legality test of the last ply for the mover SIDE, whose king stands on
// `king` before the move: the attack test on the bitboards as makeMove would
// leave them.  Only the occupancy and the enemy's pieces matter to it: the
// mover's own bitboards may keep the piece on its old square.
template <int SIDE>
VARNO_INLINE bool keepsKingSafe(Position* pos, const Move& move, int king) {
    if (move.kind == KIND_CASTLE_QUEEN || move.kind == KIND_CASTLE_KING) {
        // Rare, and the rook moves too: use the real thing.
        makeMove(pos, move);
        const bool safe = !kingAttacked(pos, SIDE);
        unmakeMove(pos);
        return safe;
    }
    constexpr int OWN = SIDE > 0 ? 0 : 1, ENEMY = 1 - OWN;
    const Bitboard savedOwn = pos->colourBits[OWN], savedEnemy = pos->colourBits[ENEMY];
    // The victim: on the destination, or for en passant the pawn beside.
    const int victimSquare = move.kind == KIND_EN_PASSANT ? move.to - 64 * SIDE : move.to;
    const int victim = pieceAt(pos, victimSquare);
    Bitboard& victimBits = pos->pieceBits[victim + 6];
    const Bitboard savedVictim = victimBits;
    pos->colourBits[OWN] ^= squareBit(move.from) | squareBit(move.to);
    if (victim != 0) {
        pos->colourBits[ENEMY] ^= squareBit(victimSquare);
        victimBits ^= squareBit(victimSquare);
    }
    if (move.from == king) king = move.to;
    const bool attacked = attackedBy<-SIDE>(pos, king);
    victimBits = savedVictim;
    pos->colourBits[OWN] = savedOwn;
    pos->colourBits[ENEMY] = savedEnemy;
    return !attacked;
}

// The pieces of colour SIDE that stand between their king and an enemy
// slider on one of the eight lines from the king: moving one of them may
// uncover the king.  Walks the ray in direction D from the king.
template <int SIDE, int D, int SLIDER, int QUEEN>
VARNO_INLINE void findPin(const Position* pos, int king, int** pinned) {
    int s = king + D;
    int v;
    while ((v = whiteCell(pos, s)) == 0) s += D;
    // An own piece (the border, +1, is none for either colour) with the
    // first piece behind it an enemy slider of this line.
    if (SIDE > 0 ? v <= 1 : v >= 0) return;
    int t = s + D;
    int w;
    while ((w = whiteCell(pos, t)) == 0) t += D;
    if (w == -SIDE * SLIDER || w == -SIDE * QUEEN) *(*pinned)++ = s;
}

// Fills pinned with the squares of the pinned pieces; returns the end.
template <int SIDE>
VARNO_INLINE int* findPins(const Position* pos, int king, int* pinned) {
    constexpr int R = 512, B = 1024, Q = 1536;
    findPin<SIDE, +4, R, Q>(pos, king, &pinned);
    findPin<SIDE, +64, R, Q>(pos, king, &pinned);
    findPin<SIDE, -4, R, Q>(pos, king, &pinned);
    findPin<SIDE, -64, R, Q>(pos, king, &pinned);
    findPin<SIDE, +68, B, Q>(pos, king, &pinned);
    findPin<SIDE, +60, B, Q>(pos, king, &pinned);
    findPin<SIDE, -68, B, Q>(pos, king, &pinned);
    findPin<SIDE, -60, B, Q>(pos, king, &pinned);
    return pinned;
}

// The legal moves among [first, end).  When the king is not in check, a
// move can only leave it attacked if it is a king move onto an attacked
// square, an en passant capture (two pieces leave the capturing rank), or
// a move of a pinned piece: every other move is legal without a test.  Not
// being in check also means that no line reaches the king, so taking the
// king off its square uncovers nothing and a king move is legal exactly
// when its destination is not attacked now.  In check, every move is
// tested on the board.
template <int SIDE, bool CHESS960>
uint64_t countLegal(Position* pos, const Move* first, const Move* end) {
    const int king = kingSquare(pos, SIDE);
    uint64_t nodes = 0;
    if (SIDE > 0 ? blackAttacks(pos, king) : whiteAttacks(pos, king)) {
        for (const Move* m = first; m < end; ++m) nodes += keepsKingSafe<SIDE>(pos, *m, king);
        return nodes;
    }
    int pinned[8];
    const int* const pinnedEnd = findPins<SIDE>(pos, king, pinned);
    for (const Move* m = first; m < end; ++m) {
        if (m->from == king) {
            // Castling was generated with its squares unattacked.
            if (CHESS960 && (m->kind == KIND_CASTLE_KING || m->kind == KIND_CASTLE_QUEEN))
                nodes += 1;
            else
                nodes += !(SIDE > 0 ? blackAttacks(pos, m->to) : whiteAttacks(pos, m->to));
            continue;
        }
        bool test = m->kind == KIND_EN_PASSANT;
        for (const int* p = pinned; p < pinnedEnd; ++p) test |= *p == m->from;
        nodes += test ? keepsKingSafe<SIDE>(pos, *m, king) : 1;
    }
    return nodes;
}

}  // namespace

bool moveKeepsKingSafe(Position* pos, const Move& move) {
    return pos->sideToMove > 0 ? keepsKingSafe<1>(pos, move, kingSquare(pos, 1))
                               : keepsKingSafe<-1>(pos, move, kingSquare(pos, -1));
}

namespace {

template <bool CHESS960>
uint64_t perftWalk(Position* pos, int depth) {
    if (depth <= 0) return 1;
    Move list[MAX_MOVES];
    Move* end = generateMoves(pos, list);
    uint64_t nodes = 0;
    if (depth == 1)
        return pos->sideToMove > 0 ? countLegal<1, CHESS960>(pos, list, end)
                                   : countLegal<-1, CHESS960>(pos, list, end);
    for (Move* m = list; m < end; ++m) {
        makeMove(pos, *m);
        if (!kingAttacked(pos, pos->sideToMove)) {
            pos->sideToMove = -pos->sideToMove;
            nodes += perftWalk<CHESS960>(pos, depth - 1);
            pos->sideToMove = -pos->sideToMove;
        }
        unmakeMove(pos);
    }
    return nodes;
}

}  // namespace

uint64_t perft(Position* pos, int depth) {
    return pos->chess960 ? perftWalk<true>(pos, depth) : perftWalk<false>(pos, depth);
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
