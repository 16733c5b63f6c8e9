// Making and unmaking the rare kinds of move: castling, promotions and en
// passant, a few per cent of all moves, kept out of line so that the plain
// path of position/make_unmake.h stays small.
#include "position/position.h"

namespace varno {

namespace {

// Piece a promotion kind makes, as a positive piece index.
inline int promotionPiece(int kind) {
    switch (kind) {
    case KIND_PROMO_QUEEN: return QUEEN;
    case KIND_PROMO_KNIGHT: return KNIGHT;
    case KIND_PROMO_BISHOP: return BISHOP;
    default: return ROOK;
    }
}

}  // namespace

void makeSpecialMove(Position* pos, const Move& move) {
    UndoEntry* const entry = pushUndoEntry(pos, move);
    pos->epSquare = 0;
    const int side = pos->sideToMove;
    const int from = move.from, to = move.to;
    int captured;
    switch (move.kind) {
    case KIND_CASTLE_KING:
        movePiece(pos, from + 12, from + 4);   // rook h-file to f-file
        captured = movePiece(pos, from, to);
        pos->castling &= ~castlingRightsOf(side);
        break;
    case KIND_CASTLE_QUEEN:
        captured = movePiece(pos, from, to);
        movePiece(pos, from - 16, from - 4);   // rook a-file to d-file
        pos->castling &= ~castlingRightsOf(side);
        break;
    case KIND_EN_PASSANT:
        captured = movePiece(pos, from, to);
        removePiece(pos, to - 64 * side);      // the pawn beside the mover's
        break;
    default:  // promotions
        removePiece(pos, from);
        captured = putPiece(pos, to, side * promotionPiece(move.kind));
        break;
    }
    entry->captured = captured;
    countHalfmove(pos, captured, move.piece);
    checkRecord(pos, "makeMove");
}

void unmakeSpecialMove(Position* pos) {
    UndoEntry* const entry = pos->undoTop;
    const int side = pos->sideToMove;
    const int from = entry->move.from, to = entry->move.to;
    switch (entry->move.kind) {
    case KIND_CASTLE_KING:
        movePiece(pos, from + 4, from + 12);
        movePiece(pos, to, from);
        break;
    case KIND_CASTLE_QUEEN:
        movePiece(pos, from - 4, from - 16);
        movePiece(pos, to, from);
        break;
    case KIND_EN_PASSANT:
        putPiece(pos, to - 64 * side, -side * PAWN);
        movePiece(pos, to, from);
        break;
    default:  // promotions: the captured piece (if any) replaces the new one
        if (entry->captured != 0)
            putPiece(pos, to, entry->captured);
        else
            removePiece(pos, to);
        putPiece(pos, from, side * PAWN);
        break;
    }
    // The primitives kept the keys and the material; the entry's copies
    // are the same values.
    restoreMoveState(pos, entry);
    pos->undoTop = entry - 1;
    checkRecord(pos, "unmakeMove");
}

}  // namespace varno
