// Making and unmaking moves.  Both run at every node of the search, so the
// plain moves (kinds 0, 8, 9, 10), nearly all of them, are made inline in
// the caller on a short straight path; castling, promotions and en passant
// go to makeSpecialMove / unmakeSpecialMove out of line.  Unmaking puts the
// pieces back and copies the keys and the material from the undo entry.
// Neither flips sideToMove: it is the mover's colour in both.
//
// Included at the end of position/position.h; not meant to be included on
// its own.
#pragma once

#include <cstddef>
#include <cstring>

namespace varno {

// Kinds 1, 2, 3, 5, 6, 7, 11 and 12, looked up by the kind byte (every
// other value is made as a plain move).
struct SpecialKinds {
    bool special[256];
};
constexpr SpecialKinds SPECIAL_KINDS = [] {
    SpecialKinds t{};
    for (int kind : {KIND_PROMO_QUEEN, KIND_PROMO_KNIGHT, KIND_PROMO_BISHOP, KIND_EN_PASSANT,
                     KIND_CASTLE_QUEEN, KIND_CASTLE_KING, KIND_PROMO_ROOK,
                     KIND_ROOK_RIGHTS_960})
        t.special[kind] = true;
    return t;
}();

inline bool isSpecialKind(uint8_t kind) { return SPECIAL_KINDS.special[kind]; }

// Castling rights of the side moving: 3 for White, 12 for Black.
inline int32_t castlingRightsOf(int side) { return side > 0 ? 3 : 12; }

// The right a rook gives up by leaving its corner (0 for any other square).
inline int32_t cornerRight(int side, int from) {
    if (side > 0) return from == 0 ? 1 : from == 28 ? 2 : 0;
    return from == 448 ? 4 : from == 476 ? 8 : 0;
}

// The Position's fields from epSquare to keys, as one block in the same
// order in Position and UndoEntry.
constexpr size_t MOVE_STATE_BYTES =
    offsetof(Position, keys) + sizeof(KeySet) - offsetof(Position, epSquare);
static_assert(offsetof(Position, castling) == offsetof(Position, epSquare) + 4 &&
              offsetof(Position, halfmoveClock) == offsetof(Position, epSquare) + 8 &&
              offsetof(Position, nonPawnMaterial) == offsetof(Position, epSquare) + 12 &&
              offsetof(Position, keys) == offsetof(Position, epSquare) + 16 &&
              offsetof(UndoEntry, savedCastling) == offsetof(UndoEntry, savedEp) + 4 &&
              offsetof(UndoEntry, savedHalfmove) == offsetof(UndoEntry, savedEp) + 8 &&
              offsetof(UndoEntry, savedMaterial) == offsetof(UndoEntry, savedEp) + 12 &&
              offsetof(UndoEntry, savedKeys) == offsetof(UndoEntry, savedEp) + 16 &&
              MOVE_STATE_BYTES == 48);

// Pushes the undo entry of a move: the move itself and what the move
// changes that unmaking copies back.
inline UndoEntry* pushUndoEntry(Position* pos, const Move& move) {
    UndoEntry* entry = ++pos->undoTop;
    entry->move = move;
    std::memcpy(&entry->savedEp, &pos->epSquare, MOVE_STATE_BYTES);
    return entry;
}

inline void restoreMoveState(Position* pos, const UndoEntry* entry) {
    std::memcpy(&pos->epSquare, &entry->savedEp, MOVE_STATE_BYTES);
}

// A capture or a pawn move starts the fifty-move count again.
inline void countHalfmove(Position* pos, int captured, int piece) {
    const bool reset = (captured != 0) | (piece == PAWN) | (piece == -PAWN);
    pos->halfmoveClock = reset ? 0 : pos->halfmoveClock + 1;
}

// The debug build's check of the whole record after each make and unmake.
inline void checkRecord([[maybe_unused]] const Position* pos, [[maybe_unused]] const char* after) {
#ifdef VARNO_CHECK_POSITION
    requirePositionConsistent(pos, after);
#endif
}

inline void makeMove(Position* pos, const Move& move) {
    if (isSpecialKind(move.kind)) {
        makeSpecialMove(pos, move);
        return;
    }
    // Kinds 0, 8, 9, 10, and any unknown kind as a plain move.
    UndoEntry* const entry = pushUndoEntry(pos, move);
    pos->epSquare = 0;
    const int captured = movePiece(pos, move.from, move.to);
    if (move.kind != KIND_NORMAL) {
        if (move.kind == KIND_DOUBLE_STEP)
            pos->epSquare = move.to;
        else if (move.kind == KIND_ROOK_RIGHTS)
            pos->castling &= ~cornerRight(pos->sideToMove, move.from);
        else if (move.kind == KIND_KING_RIGHTS)
            pos->castling &= ~castlingRightsOf(pos->sideToMove);
    }
    entry->captured = captured;
    countHalfmove(pos, captured, move.piece);
    checkRecord(pos, "makeMove");
}

// A capture of kind 0, as the capture generator gives every capture but a
// promotion: makeMove's plain path without what such a move cannot need.
// There is no kind to act on, and a piece is always taken, so the
// fifty-move count always starts again.  The quiescence search makes its
// plain captures with it and takes them back with unmakeCapture.
inline void makeCapture(Position* pos, const Move& move) {
    UndoEntry* const entry = pushUndoEntry(pos, move);
    pos->epSquare = 0;
    entry->captured = movePiece<true>(pos, move.from, move.to);
    pos->halfmoveClock = 0;
    checkRecord(pos, "makeCapture");
}

inline void unmakeCapture(Position* pos) {
    UndoEntry* const entry = pos->undoTop;
    unmoveOnBoard<true>(pos, entry->move.to, entry->move.from, entry->captured);
    restoreMoveState(pos, entry);
    pos->undoTop = entry - 1;
    checkRecord(pos, "unmakeCapture");
}

inline void unmakeMove(Position* pos) {
    UndoEntry* const entry = pos->undoTop;
    if (isSpecialKind(entry->move.kind)) {
        unmakeSpecialMove(pos);
        return;
    }
    unmoveOnBoard(pos, entry->move.to, entry->move.from, entry->captured);
    restoreMoveState(pos, entry);
    pos->undoTop = entry - 1;
    checkRecord(pos, "unmakeMove");
}

}  // namespace varno
