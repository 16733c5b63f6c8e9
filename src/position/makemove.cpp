// Making and unmaking moves.  Both run at every node of the search, so they
// are a flat switch over the move kind on top of the inline primitives.
// Neither flips sideToMove: it is the mover's colour in both.
#include "position/position.h"

namespace varno {

namespace {

// Castling rights of the side moving: 3 for White, 12 for Black.
inline int32_t rightsOf(int side) { return side > 0 ? 3 : 12; }

// The right a rook gives up by leaving its corner (0 for any other square).
inline int32_t cornerRight(int side, int from) {
    if (side > 0) return from == 0 ? 1 : from == 28 ? 2 : 0;
    return from == 448 ? 4 : from == 476 ? 8 : 0;
}

}  // namespace

void makeMove(Position* pos, Move move) {
    UndoEntry* entry = ++pos->undoTop;
    entry->move = move;
    entry->savedEp = pos->epSquare;
    entry->savedCastling = pos->castling;
    entry->savedHalfmove = pos->halfmoveClock;
    pos->epSquare = 0;

    const int side = pos->sideToMove;
    const int from = move.from, to = move.to;
    int captured;
    switch (move.kind) {
    case KIND_DOUBLE_STEP:
        captured = movePiece(pos, from, to);
        pos->epSquare = to;
        break;
    case KIND_KING_RIGHTS:
        captured = movePiece(pos, from, to);
        pos->castling &= ~rightsOf(side);
        break;
    case KIND_ROOK_RIGHTS:
        captured = movePiece(pos, from, to);
        pos->castling &= ~cornerRight(side, from);
        break;
    case KIND_CASTLE_KING:
        movePiece(pos, from + 12, from + 4);
        captured = movePiece(pos, from, to);
        pos->castling &= ~rightsOf(side);
        break;
    case KIND_CASTLE_QUEEN:
        captured = movePiece(pos, from, to);
        movePiece(pos, from - 16, from - 4);
        pos->castling &= ~rightsOf(side);
        break;
    case KIND_PROMO_QUEEN:
        removePiece(pos, from);
        captured = putPiece(pos, to, side * QUEEN);
        break;
    case KIND_PROMO_KNIGHT:
        removePiece(pos, from);
        captured = putPiece(pos, to, side * KNIGHT);
        break;
    case KIND_PROMO_BISHOP:
        removePiece(pos, from);
        captured = putPiece(pos, to, side * BISHOP);
        break;
    case KIND_PROMO_ROOK:
        removePiece(pos, from);
        captured = putPiece(pos, to, side * ROOK);
        break;
    case KIND_EN_PASSANT:
        captured = movePiece(pos, from, to);
        removePiece(pos, to - 64 * side);
        break;
    default:
        captured = movePiece(pos, from, to);
        break;
    }
    entry->captured = captured;

    if (captured != 0 || move.piece == PAWN || move.piece == -PAWN)
        pos->halfmoveClock = 0;
    else
        ++pos->halfmoveClock;
}

void unmakeMove(Position* pos) {
    UndoEntry* entry = pos->undoTop;
    const int side = pos->sideToMove;
    const int from = entry->move.from, to = entry->move.to;
    switch (entry->move.kind) {
    case KIND_PROMO_QUEEN:
    case KIND_PROMO_KNIGHT:
    case KIND_PROMO_BISHOP:
    case KIND_PROMO_ROOK:
        if (entry->captured != 0)
            putPiece(pos, to, entry->captured);
        else
            removePiece(pos, to);
        putPiece(pos, from, side * PAWN);
        break;
    case KIND_EN_PASSANT:
        putPiece(pos, to - 64 * side, -side * PAWN);
        movePiece(pos, to, from);
        break;
    case KIND_CASTLE_QUEEN:
        movePiece(pos, from - 4, from - 16);
        movePiece(pos, to, from);
        break;
    case KIND_CASTLE_KING:
        movePiece(pos, from + 4, from + 12);
        movePiece(pos, to, from);
        break;
    default:
        unmovePiece(pos, to, from, entry->captured);
        break;
    }
    pos->undoTop = entry - 1;
    pos->epSquare = entry->savedEp;
    pos->castling = entry->savedCastling;
    pos->halfmoveClock = entry->savedHalfmove;
}

}  // namespace varno
