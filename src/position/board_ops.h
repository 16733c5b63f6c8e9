// The four piece primitives.  Every change of the board goes through them,
// and each keeps the board cell, the piece list, the four hash keys and the
// non-pawn material count in step.  They sit in the innermost loop of the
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

inline const KeySet& keyEntry(int piece, int square) {
    return KeyTable[piece + 6][square >> 2];
}

// Piece lists: the square is searched from the last slot down.  The board
// and the lists always agree, so the square is there; the bound on the
// search only keeps a broken invariant from reading before the list.
inline int listFind(const PieceList& list, int square) {
    int i = list.count - 1;
    while (i > 0 && list.squares[i] != square) --i;
    return i;
}

inline void listAppend(PieceList& list, int square) {
    list.squares[list.count++] = square;
}

// Deletes the square and closes the gap, keeping the order of the rest.
// One pass from the last slot down, as listFind searches, moving each entry
// passed over one place down; it ends on the square (or, for a broken
// invariant, on slot 0, as listFind does).  Written so that the compiler
// does not make it a library memmove call, which costs more than the few
// entries a list has.
inline void listDelete(PieceList& list, int square) {
    const int last = list.count - 1;
    int carried = last >= 0 ? list.squares[last] : square;
    for (int i = last; i > 0 && carried != square;) {
        --i;
        const int next = list.squares[i];
        list.squares[i] = carried;
        carried = next;
    }
    list.count = last;
}

inline void listReplace(PieceList& list, int from, int to) {
    list.squares[listFind(list, from)] = to;
}

// Puts piece on square, first taking off what stands there; returns that.
inline int putPiece(Position* pos, int square, int piece) {
    int32_t& cell = pos->board[cellOf(square)];
    int old = pieceOfCell(cell);
    if (old != 0) {
        listDelete(pieceList(pos, old), square);
        xorKeys(&pos->keys, keyEntry(old, square));
        pos->nonPawnMaterial -= MATERIAL_VALUE[old + 6];
    }
    listAppend(pieceList(pos, piece), square);
    xorKeys(&pos->keys, keyEntry(piece, square));
    cell = PIECE_CELL[piece + 6];
    pos->nonPawnMaterial += MATERIAL_VALUE[piece + 6];
    return old;
}

inline int removePiece(Position* pos, int square) {
    int32_t& cell = pos->board[cellOf(square)];
    int piece = pieceOfCell(cell);
    listDelete(pieceList(pos, piece), square);
    xorKeys(&pos->keys, keyEntry(piece, square));
    cell = 0;
    pos->nonPawnMaterial -= MATERIAL_VALUE[piece + 6];
    return piece;
}

// Moves the piece on from to to, capturing what stands there; returns that.
inline int movePiece(Position* pos, int from, int to) {
    int32_t& fromCell = pos->board[cellOf(from)];
    int32_t& toCell = pos->board[cellOf(to)];
    int piece = pieceOfCell(fromCell);
    int captured = pieceOfCell(toCell);
    listReplace(pieceList(pos, piece), from, to);
    xorKeys(&pos->keys, keyEntry(piece, from), keyEntry(piece, to));
    if (captured != 0) {
        listDelete(pieceList(pos, captured), to);
        xorKeys(&pos->keys, keyEntry(captured, to));
        pos->nonPawnMaterial -= MATERIAL_VALUE[captured + 6];
    }
    toCell = fromCell;
    fromCell = 0;
    return captured;
}

// The inverse of movePiece: the piece on now goes back to orig, and the
// restored piece (if any) reappears on now, at the end of its list.
inline void unmovePiece(Position* pos, int now, int orig, int restored) {
    int32_t& nowCell = pos->board[cellOf(now)];
    int32_t& origCell = pos->board[cellOf(orig)];
    int piece = pieceOfCell(nowCell);
    listReplace(pieceList(pos, piece), now, orig);
    xorKeys(&pos->keys, keyEntry(piece, now), keyEntry(piece, orig));
    origCell = nowCell;
    nowCell = PIECE_CELL[restored + 6];
    if (restored != 0) {
        listAppend(pieceList(pos, restored), now);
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
