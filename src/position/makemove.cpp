// Making and unmaking moves.  Both run at every node of the search: the
// plain moves (kinds 0, 8, 9, 10) stay on a short straight path, while
// castling, promotions and en passant, a few per cent of all moves, are
// kept out of line so that the common path stays small.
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

// Piece a promotion kind makes, as a positive piece index.
inline int promotionPiece(int kind) {
    switch (kind) {
    case KIND_PROMO_QUEEN: return QUEEN;
    case KIND_PROMO_KNIGHT: return KNIGHT;
    case KIND_PROMO_BISHOP: return BISHOP;
    default: return ROOK;
    }
}

// The rare kinds; each returns the piece captured on the destination.
[[gnu::noinline]] int makeSpecial(Position* pos, const Move& move, int side) {
    const int from = move.from, to = move.to;
    int captured;
    switch (move.kind) {
    case KIND_CASTLE_KING:
        movePiece(pos, from + 12, from + 4);   // rook h-file to f-file
        captured = movePiece(pos, from, to);
        pos->castling &= ~rightsOf(side);
        break;
    case KIND_CASTLE_QUEEN:
        captured = movePiece(pos, from, to);
        movePiece(pos, from - 16, from - 4);   // rook a-file to d-file
        pos->castling &= ~rightsOf(side);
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
    return captured;
}

[[gnu::noinline]] void unmakeSpecial(Position* pos, const UndoEntry* entry, int side) {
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
}

// Kinds 1, 2, 3, 5, 6, 7 and 11.
constexpr uint32_t SPECIAL_KINDS = (1u << KIND_PROMO_QUEEN) | (1u << KIND_PROMO_KNIGHT) |
                                   (1u << KIND_PROMO_BISHOP) | (1u << KIND_EN_PASSANT) |
                                   (1u << KIND_CASTLE_QUEEN) | (1u << KIND_CASTLE_KING) |
                                   (1u << KIND_PROMO_ROOK);

inline bool isSpecial(int kind) { return kind < 32 && ((SPECIAL_KINDS >> kind) & 1u) != 0; }

// The debug build's check of the whole record after each make and unmake.
inline void checkRecord([[maybe_unused]] const Position* pos, [[maybe_unused]] const char* after) {
#ifdef VARNO_CHECK_POSITION
    requirePositionConsistent(pos, after);
#endif
}

}  // namespace

void makeMove(Position* pos, Move move) {
    UndoEntry* entry = ++pos->undoTop;
    // Field by field: the move arrives in two registers, and a whole-record
    // copy went through the stack as two 8-byte stores read back by one
    // 16-byte load, which the processor cannot forward and waits for.
    entry->move.score = move.score;
    entry->move.piece = move.piece;
    entry->move.checks = move.checks;
    entry->move.captures = move.captures;
    entry->move.kind = move.kind;
    entry->move.from = move.from;
    entry->move.to = move.to;
    entry->savedEp = pos->epSquare;
    entry->savedCastling = pos->castling;
    entry->savedHalfmove = pos->halfmoveClock;
    pos->epSquare = 0;

    const int side = pos->sideToMove;
    int captured;
    if (isSpecial(move.kind)) {
        captured = makeSpecial(pos, move, side);
    } else {
        // Kinds 0, 8, 9, 10, and any unknown kind as a plain move.
        captured = movePiece(pos, move.from, move.to);
        if (move.kind == KIND_DOUBLE_STEP)
            pos->epSquare = move.to;
        else if (move.kind == KIND_ROOK_RIGHTS)
            pos->castling &= ~cornerRight(side, move.from);
        else if (move.kind == KIND_KING_RIGHTS)
            pos->castling &= ~rightsOf(side);
    }
    entry->captured = captured;

    if (captured != 0 || move.piece == PAWN || move.piece == -PAWN)
        pos->halfmoveClock = 0;
    else
        ++pos->halfmoveClock;
    checkRecord(pos, "makeMove");
}

void unmakeMove(Position* pos) {
    UndoEntry* entry = pos->undoTop;
    if (isSpecial(entry->move.kind))
        unmakeSpecial(pos, entry, pos->sideToMove);
    else
        unmovePiece(pos, entry->move.to, entry->move.from, entry->captured);
    pos->undoTop = entry - 1;
    pos->epSquare = entry->savedEp;
    pos->castling = entry->savedCastling;
    pos->halfmoveClock = entry->savedHalfmove;
    checkRecord(pos, "unmakeMove");
}

}  // namespace varno
