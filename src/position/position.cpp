// The one global position record, clearing it for a new set-up and copying
// it for another search thread.
#include "position/position.h"

namespace varno {

Position position;

// Everything becomes border, then the 64 real squares are emptied; the
// border cells are never written again.  Piece-square tables, check maps,
// their stamps and the old undo entries are left as they are.
void clearPosition() {
    Position* pos = &position;
    for (int32_t& cell : pos->board) cell = BORDER_CELL;
    for (int rank = 0; rank < 8; ++rank)
        for (int file = 0; file < 8; ++file) pos->board[cellOf(squareCode(file, rank))] = 0;
    for (uint64_t& slot : pos->repetition.slots) slot = 0;
    for (PieceList& list : pos->pieceLists) list.count = 0;
    for (Bitboard& bits : pos->pieceBits) bits = 0;
    pos->colourBits[0] = pos->colourBits[1] = 0;
    pos->undoTop = pos->undoStack;
    pos->epSquare = 0;
    pos->castling = 0;
    pos->sideToMove = 1;
    pos->halfmoveClock = 0;
    pos->keys = KeySet{};
    pos->nonPawnMaterial = 0;
    pos->chess960 = 0;
    pos->rookRightsKind = KIND_ROOK_RIGHTS;
    pos->castlingRooks[0] = squareCode(0, 0);
    pos->castlingRooks[1] = squareCode(7, 0);
    pos->castlingRooks[2] = squareCode(0, 7);
    pos->castlingRooks[3] = squareCode(7, 7);
    pos->setupPlyOffset = 0;
}

void copyPosition(Position* to, const Position* from) {
    *to = *from;
    to->undoTop = to->undoStack + (from->undoTop - from->undoStack);
    to->depthLimit = from->depthLimit == nullptr
                         ? nullptr
                         : to->undoStack + (from->depthLimit - from->undoStack);
}

void restorePieceLists(Position* pos, const PieceList* lists) {
    for (int i = 0; i < 13; ++i) {
        pos->pieceLists[i] = lists[i];
        for (int slot = 0; slot < lists[i].count; ++slot)
            pos->listSlot[squareNumber(lists[i].squares[slot])] = slot;
    }
}

}  // namespace varno
