// The four piece primitives.  Every change of the board goes through them,
// and each keeps the board cell, the piece list with its slots, the
// bitboards, the four hash keys and the non-pawn material count in step.  They sit in the innermost loop of the
// search (through makeMove/unmakeMove), so they are inline and do no more
// than the squares involved require.
//
// Included at the end of position/position.h; not meant to be included on
// its own.
#pragma once

namespace varno {

// Non-pawn material by piece index + 6: rook 5, bishop 3, queen 9, knight 3.
constexpr int32_t MATERIAL_VALUE[13] = {0, 0, 3, 9, 3, 5, 0, 5, 3, 9, 3, 0, 0};

// Board cell of an occupied square: piece code in both 16-bit halves.
constexpr int32_t pieceCell(int piece) {
    uint32_t half = static_cast<uint16_t>(piece * 512);
    return static_cast<int32_t>((half << 16) | half);
}
constexpr int32_t PIECE_CELL[13] = {
    pieceCell(-6), pieceCell(-5), pieceCell(-4), pieceCell(-3), pieceCell(-2), pieceCell(-1), 0,
    pieceCell(1),  pieceCell(2),  pieceCell(3),  pieceCell(4),  pieceCell(5),  pieceCell(6),
};
static_assert(PIECE_CELL[0] >> 25 == -6 && PIECE_CELL[12] >> 25 == 6);

// XORs key entries into the position's keys.  The entries are read into
// values first so that the compiler need not fear that a store into the
// keys changes an entry, and can do the four words as two vector XORs.
inline void xorKeys(KeySet* keys, KeySet a) {
    KeySet k = *keys;
    k.hashKey ^= a.hashKey;
    k.pawnKey ^= a.pawnKey;
    k.whitePieceKey ^= a.whitePieceKey;
    k.blackPieceKey ^= a.blackPieceKey;
    *keys = k;
}

inline void xorKeys(KeySet* keys, KeySet a, KeySet b) {
    KeySet k = *keys;
    k.hashKey ^= a.hashKey ^ b.hashKey;
    k.pawnKey ^= a.pawnKey ^ b.pawnKey;
    k.whitePieceKey ^= a.whitePieceKey ^ b.whitePieceKey;
    k.blackPieceKey ^= a.blackPieceKey ^ b.blackPieceKey;
    *keys = k;
}

inline void xorKeys(KeySet* keys, KeySet a, KeySet b, KeySet c) {
    KeySet k = *keys;
    k.hashKey ^= a.hashKey ^ b.hashKey ^ c.hashKey;
    k.pawnKey ^= a.pawnKey ^ b.pawnKey ^ c.pawnKey;
    k.whitePieceKey ^= a.whitePieceKey ^ b.whitePieceKey ^ c.whitePieceKey;
    k.blackPieceKey ^= a.blackPieceKey ^ b.blackPieceKey ^ c.blackPieceKey;
    *keys = k;
}

// The board cell of square code q.  A square code is 4 x the square number,
// which is the byte offset of the square's cell from the cell of a1.
inline int32_t& cellRef(Position* pos, int q) {
    return *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(pos->board + CELL_OFFSET) + q);
}

// The key entry of piece on square code q.  A square code is 4 x the square
// number and an entry is 32 bytes, so 8 x q is the entry's byte offset in
// its piece's row.
inline const KeySet& keyEntry(int piece, int square) {
    return *reinterpret_cast<const KeySet*>(reinterpret_cast<const char*>(KeyTable[piece + 6]) +
                                            8 * static_cast<intptr_t>(square));
}

// Piece lists.  listSlot gives, for every occupied square, the slot of its
// square in its piece's list, so that nothing has to be searched for; the
// lists themselves keep their order: a moving piece keeps its slot, a
// square taken off closes the gap (the later entries move down one slot)
// and a square put on goes to the end.
inline int32_t& listSlotOf(Position* pos, int square) {
    return *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(pos->listSlot) + square);
}

inline void listAppend(Position* pos, int piece, int square) {
    PieceList& list = pieceList(pos, piece);
    listSlotOf(pos, square) = list.count;
    list.squares[list.count++] = square;
}

inline void listDelete(Position* pos, int piece, int square) {
    PieceList& list = pieceList(pos, piece);
    const int last = --list.count;
    for (int i = listSlotOf(pos, square); i < last; ++i) {
        const int moved = list.squares[i + 1];
        list.squares[i] = moved;
        listSlotOf(pos, moved) = i;
    }
}

inline void listReplace(Position* pos, int piece, int from, int to) {
    const int slot = listSlotOf(pos, from);
    pieceList(pos, piece).squares[slot] = to;
    listSlotOf(pos, to) = slot;
}

// Bitboards: a piece of this index appears on or leaves the squares of
// bits (XOR: both ways are the same).
inline void flipBits(Position* pos, int piece, Bitboard bits) {
    pos->pieceBits[piece + 6] ^= bits;
    pos->colourBits[colourIndex(piece)] ^= bits;
}

// Puts piece on square, first taking off what stands there; returns that.
inline int putPiece(Position* pos, int square, int piece) {
    int32_t& cell = cellRef(pos, square);
    int old = pieceOfCell(cell);
    if (old != 0) {
        listDelete(pos, old, square);
        flipBits(pos, old, squareBit(square));
        xorKeys(&pos->keys, keyEntry(old, square));
        pos->nonPawnMaterial -= MATERIAL_VALUE[old + 6];
    }
    listAppend(pos, piece, square);
    flipBits(pos, piece, squareBit(square));
    xorKeys(&pos->keys, keyEntry(piece, square));
    cell = PIECE_CELL[piece + 6];
    pos->nonPawnMaterial += MATERIAL_VALUE[piece + 6];
    return old;
}

inline int removePiece(Position* pos, int square) {
    int32_t& cell = cellRef(pos, square);
    int piece = pieceOfCell(cell);
    listDelete(pos, piece, square);
    flipBits(pos, piece, squareBit(square));
    xorKeys(&pos->keys, keyEntry(piece, square));
    cell = 0;
    pos->nonPawnMaterial -= MATERIAL_VALUE[piece + 6];
    return piece;
}

// Moves the piece on from to to, capturing what stands there; returns that.
// With TAKES the caller knows that a piece stands on to, and the test for
// one is left out.
template <bool TAKES = false>
inline int movePiece(Position* pos, int from, int to) {
    int32_t& fromCell = cellRef(pos, from);
    int32_t& toCell = cellRef(pos, to);
    int piece = pieceOfCell(fromCell);
    int captured = pieceOfCell(toCell);
    // The key entries of the empty square are zero: the captured piece's
    // keys go out in the one update with the mover's, captured or not.
    xorKeys(&pos->keys, keyEntry(piece, from), keyEntry(piece, to), keyEntry(captured, to));
    if (TAKES || captured != 0) {
        listDelete(pos, captured, to);
        flipBits(pos, captured, squareBit(to));
        pos->nonPawnMaterial -= MATERIAL_VALUE[captured + 6];
    }
    listReplace(pos, piece, from, to);
    flipBits(pos, piece, squareBit(from) | squareBit(to));
    toCell = fromCell;
    fromCell = 0;
    return captured;
}

// The board and list part of unmovePiece, for unmakeMove, which restores
// the keys and the material from its undo entry instead.  With TAKES the
// caller knows that a piece is restored.
template <bool TAKES = false>
inline void unmoveOnBoard(Position* pos, int now, int orig, int restored) {
    int32_t& nowCell = cellRef(pos, now);
    int32_t& origCell = cellRef(pos, orig);
    const int piece = pieceOfCell(nowCell);
    listReplace(pos, piece, now, orig);
    flipBits(pos, piece, squareBit(now) | squareBit(orig));
    origCell = nowCell;
    nowCell = PIECE_CELL[restored + 6];
    if (TAKES || restored != 0) {
        listAppend(pos, restored, now);
        flipBits(pos, restored, squareBit(now));
    }
}

// The inverse of movePiece: the piece on now goes back to orig, and the
// restored piece (if any) reappears on now, at the end of its list.
inline void unmovePiece(Position* pos, int now, int orig, int restored) {
    const int piece = pieceOfCell(cellRef(pos, now));
    unmoveOnBoard(pos, now, orig, restored);
    xorKeys(&pos->keys, keyEntry(piece, now), keyEntry(piece, orig));
    if (restored != 0) {
        xorKeys(&pos->keys, keyEntry(restored, now));
        pos->nonPawnMaterial += MATERIAL_VALUE[restored + 6];
    }
}

inline int putPiece(int square, int piece) { return putPiece(&position, square, piece); }
inline int removePiece(int square) { return removePiece(&position, square); }
inline int movePiece(int from, int to) { return movePiece(&position, from, to); }
inline void unmovePiece(int now, int orig, int restored) {
    unmovePiece(&position, now, orig, restored);
}

}  // namespace varno
