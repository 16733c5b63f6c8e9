// The castling rights as the FEN castling field writes them, and the
// Chess960 rights that a capture has made void.
#include "position/position.h"

namespace varno {

void dropLostCastlingRights(Position* pos) {
    if (!pos->chess960) return;
    for (int i = 0; i < CASTLING_RIGHTS; ++i) {
        if ((pos->castling & (1 << i)) != 0 &&
            pieceAt(pos, pos->castlingRooks[i]) != castlingRightSide(i) * ROOK)
            pos->castling &= ~(1 << i);
    }
}

namespace {

// X-FEN: K or Q when the rook is the outermost of its side on its wing of
// the back rank, else the rook's file letter.  In the order K, Q, k, q.
char* writeRight960(const Position* pos, int right, char* out) {
    if ((pos->castling & (1 << right)) == 0) return out;
    const int side = castlingRightSide(right);
    const bool kingSide = castlingRightKingSide(right);
    const int rook = pos->castlingRooks[right];
    bool outermost = true;
    for (int f = fileOf(rook) + (kingSide ? 1 : -1); f >= 0 && f < 8; f += kingSide ? 1 : -1)
        if (pieceAt(pos, squareCode(f, rankOf(rook))) == side * ROOK) outermost = false;
    char letter = outermost ? (kingSide ? 'K' : 'Q') : static_cast<char>('A' + fileOf(rook));
    if (side < 0) letter = static_cast<char>(letter - 'A' + 'a');
    *out++ = letter;
    return out;
}

}  // namespace

char* writeCastlingField(const Position* pos, char* out) {
    char* const start = out;
    if (pos->chess960) {
        for (int right : {1, 0, 3, 2}) out = writeRight960(pos, right, out);
    } else {
        if (pos->castling & 2) *out++ = 'K';
        if (pos->castling & 1) *out++ = 'Q';
        if (pos->castling & 8) *out++ = 'k';
        if (pos->castling & 4) *out++ = 'q';
    }
    if (out == start) *out++ = '-';
    *out = '\0';
    return out;
}

}  // namespace varno
