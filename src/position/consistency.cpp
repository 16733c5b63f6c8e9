// The consistency check of the position record.  The piece primitives keep
// the board, the piece lists with their slots, the bitboards, the four keys and the
// material count in step incrementally; this recomputes the lists, the keys
// and the material from the board and compares.  It is far too slow for the search: builds with
// VARNO_CHECK_POSITION run it after every make and unmake, the tests where
// they want it.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "position/position.h"

namespace varno {

namespace {

bool isBoardCell(int cell) {
    const int number = cell - CELL_OFFSET;
    return number >= 0 && number < 128 && (number & 8) == 0;
}

// Writes the fault into why; true, for the caller to return.
[[gnu::format(printf, 3, 4)]] bool describe(char* why, size_t room, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(why, room, format, args);
    va_end(args);
    return true;
}

bool sameKeys(const KeySet& a, const KeySet& b) {
    return a.hashKey == b.hashKey && a.pawnKey == b.pawnKey &&
           a.whitePieceKey == b.whitePieceKey && a.blackPieceKey == b.blackPieceKey;
}

// A Chess960 right is held only while its king has never moved, so the king
// stands on its back rank, with the right's rook square on the right's wing
// of it; the rook itself may have been captured (the right then
// lasts until dropLostCastlingRights).
bool chess960RightFault(const Position* pos, char* why, size_t room) {
    for (int i = 0; i < CASTLING_RIGHTS; ++i) {
        if ((pos->castling & (1 << i)) == 0) continue;
        const int side = castlingRightSide(i);
        const PieceList& kings = pos->pieceLists[side * KING + 6];
        if (kings.count != 1) return describe(why, room, "castling right %d without one king", i);
        const int king = kings.squares[0], rook = pos->castlingRooks[i];
        const int rank = side > 0 ? 0 : 7;
        const bool kingSide = castlingRightKingSide(i);
        if (rankOf(king) != rank || rankOf(rook) != rank ||
            (kingSide ? fileOf(rook) <= fileOf(king) : fileOf(rook) >= fileOf(king)))
            return describe(why, room, "castling right %d: king %d, rook square %d", i, king, rook);
    }
    return false;
}

}  // namespace

bool positionFault(const Position* pos, char* why, size_t room) {
    KeySet keys{};
    int material = 0;
    int onBoard[13] = {};
    Bitboard pieceBits[13] = {}, colourBits[2] = {};
    for (int cell = 0; cell < BOARD_CELLS; ++cell) {
        const int32_t value = pos->board[cell];
        if (!isBoardCell(cell)) {
            if (value != BORDER_CELL) return describe(why, room, "border cell %d", cell);
            continue;
        }
        const int number = cell - CELL_OFFSET;
        const int piece = pieceOfCell(value);
        if (value != PIECE_CELL[piece + 6]) return describe(why, room, "cell of square %d", number);
        if (piece == 0) continue;
        xorKeys(&keys, KeyTable[piece + 6][number]);
        pieceBits[piece + 6] |= SQUARE_BITS.bit[number];
        colourBits[colourIndex(piece)] |= SQUARE_BITS.bit[number];
        material += MATERIAL_VALUE[piece + 6];
        ++onBoard[piece + 6];
        const PieceList& list = pos->pieceLists[piece + 6];
        int listed = 0;
        for (int i = 0; i < list.count && i < LIST_ROOM; ++i) listed += list.squares[i] == 4 * number;
        if (listed != 1)
            return describe(why, room, "square %d in its piece list %d times", number, listed);
        const int slot = pos->listSlot[number];
        if (slot < 0 || slot >= list.count || list.squares[slot] != 4 * number)
            return describe(why, room, "list slot %d of square %d", slot, number);
    }
    for (int piece = -6; piece <= 6; ++piece) {
        const int count = pos->pieceLists[piece + 6].count;
        if (count != onBoard[piece + 6] || count > LIST_ROOM)
            return describe(why, room, "count %d of the list of piece %d", count, piece);
    }
    for (int piece = -6; piece <= 6; ++piece) {
        if (pieceBits[piece + 6] != pos->pieceBits[piece + 6])
            return describe(why, room, "bitboard of piece %d", piece);
    }
    if (colourBits[0] != pos->colourBits[0] || colourBits[1] != pos->colourBits[1])
        return describe(why, room, "bitboard of a colour");
    if (!sameKeys(keys, pos->keys)) return describe(why, room, "keys differ from a recomputation");
    if (material != pos->nonPawnMaterial)
        return describe(why, room, "nonPawnMaterial %d, recomputed %d", pos->nonPawnMaterial, material);
    if (pos->chess960 && chess960RightFault(pos, why, room)) return true;
    if (room > 0) why[0] = '\0';
    return false;
}

void requirePositionConsistent(const Position* pos, const char* after) {
    char why[128];
    if (!positionFault(pos, why, sizeof why)) return;
    fprintf(stderr, "position record inconsistent after %s: %s\n", after, why);
    abort();
}

}  // namespace varno
