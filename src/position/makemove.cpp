// Making and unmaking the rare kinds of move: castling, promotions and en
// passant, a few per cent of all moves, kept out of line so that the plain
// path of position/make_unmake.h stays small; and everything of Chess960
// castling, so that standard chess never meets it.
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

// Chess960 castling moves king and rook at once: either may stand on the
// other's destination, or already on its own, so both leave the board
// before both are put back.  The list slots are carried over as movePiece
// does, which keeps the lists' order, and the bits flip by XOR, which is
// right when a piece stays where it is.
void castle960Pieces(Position* pos, int side, int kingFrom, int kingTo, int rookFrom, int rookTo) {
    const int king = side * KING, rook = side * ROOK;
    const int kingSlot = listSlotOf(pos, kingFrom), rookSlot = listSlotOf(pos, rookFrom);
    cellRef(pos, kingFrom) = 0;
    cellRef(pos, rookFrom) = 0;
    cellRef(pos, kingTo) = PIECE_CELL[king + 6];
    cellRef(pos, rookTo) = PIECE_CELL[rook + 6];
    pieceList(pos, king).squares[kingSlot] = kingTo;
    pieceList(pos, rook).squares[rookSlot] = rookTo;
    listSlotOf(pos, kingTo) = kingSlot;
    listSlotOf(pos, rookTo) = rookSlot;
    flipBits(pos, king, squareBit(kingFrom) ^ squareBit(kingTo));
    flipBits(pos, rook, squareBit(rookFrom) ^ squareBit(rookTo));
    xorKeys(&pos->keys, keyEntry(king, kingFrom), keyEntry(king, kingTo));
    xorKeys(&pos->keys, keyEntry(rook, rookFrom), keyEntry(rook, rookTo));
}

// The destinations of a Chess960 castling move (from the king's square, to
// the rook's).
inline int castledKingSquare(const Move& move) {
    const int rank = move.from & ~31;   // square code of the back rank's a-file
    return rank + 4 * (move.kind == KIND_CASTLE_KING ? KING_SIDE_KING_FILE : QUEEN_SIDE_KING_FILE);
}
inline int castledRookSquare(const Move& move) {
    const int rank = move.from & ~31;
    return rank + 4 * (move.kind == KIND_CASTLE_KING ? KING_SIDE_ROOK_FILE : QUEEN_SIDE_ROOK_FILE);
}

// The rights a Chess960 rook move of side gives up: that of the rook
// leaving its square, and that of a square it arrives on.  A right's rook
// can only stand on its square while the right is held if it never left:
// after it was captured there, another rook arriving would otherwise take
// over its right.
int32_t rookMoveRights960(const Position* pos, int side, int from, int to) {
    int32_t lost = 0;
    const int first = castlingRightIndex(side, false);
    for (int i = first; i < first + 2; ++i)
        if (pos->castlingRooks[i] == from || pos->castlingRooks[i] == to) lost |= 1 << i;
    return lost;
}

}  // namespace

void makeSpecialMove(Position* pos, const Move& move) {
    UndoEntry* const entry = pushUndoEntry(pos, move);
    pos->epSquare = 0;
    const int side = pos->sideToMove;
    const int from = move.from, to = move.to;
    int captured;
    switch (move.kind) {
    case KIND_ROOK_RIGHTS_960:
        captured = movePiece(pos, from, to);
        pos->castling &= ~rookMoveRights960(pos, side, from, to);
        break;
    case KIND_CASTLE_KING:
        if (pos->chess960) {
            castle960Pieces(pos, side, from, castledKingSquare(move), to, castledRookSquare(move));
            captured = 0;
            pos->castling &= ~castlingRightsOf(side);
            break;
        }
        movePiece(pos, from + 12, from + 4);   // rook h-file to f-file
        captured = movePiece(pos, from, to);
        pos->castling &= ~castlingRightsOf(side);
        break;
    case KIND_CASTLE_QUEEN:
        if (pos->chess960) {
            castle960Pieces(pos, side, from, castledKingSquare(move), to, castledRookSquare(move));
            captured = 0;
            pos->castling &= ~castlingRightsOf(side);
            break;
        }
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
    case KIND_ROOK_RIGHTS_960:
        unmoveOnBoard(pos, to, from, entry->captured);
        break;
    case KIND_CASTLE_KING:
    case KIND_CASTLE_QUEEN:
        if (pos->chess960) {
            castle960Pieces(pos, side, castledKingSquare(entry->move), from,
                            castledRookSquare(entry->move), to);
            break;
        }
        if (entry->move.kind == KIND_CASTLE_QUEEN) {
            movePiece(pos, from - 4, from - 16);
            movePiece(pos, to, from);
            break;
        }
        movePiece(pos, from + 4, from + 12);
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
