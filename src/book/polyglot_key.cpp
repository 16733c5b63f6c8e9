// The Polyglot hash of a position, computed from the board as a whole: it
// is needed once per search, at the book probe, so nothing keeps it up to
// date move by move.
#include "book/polyglot_book.h"
#include "book/polyglot_key.h"
#include "book/polyglot_random.h"
#include "position/position.h"

namespace varno {

namespace {

constexpr int CASTLING_OFFSET = 768;
constexpr int EN_PASSANT_OFFSET = 772;
constexpr int WHITE_TO_MOVE_OFFSET = 780;

// Polyglot's piece kind (pawn 0, knight 1, bishop 2, rook 3, queen 4,
// king 5), indexed by the engine's piece index.
constexpr int POLYGLOT_KIND[7] = {-1, 3, 2, 4, 1, 0, 5};

// Black pieces have the even numbers, white ones the odd.
int pieceNumber(int piece) {
    int kind = POLYGLOT_KIND[piece > 0 ? piece : -piece];
    return 2 * kind + (piece > 0 ? 1 : 0);
}

// Polyglot counts a castling right only while king and rook stand on their
// squares; the engine keeps a right whose rook was taken in its corner (its
// generator tests the corner), so the board decides here as well.
bool castlingStands(const Position* pos, int right, int rank, int rookFile, int side) {
    return (pos->castling & right) != 0 && pieceAt(pos, squareCode(4, rank)) == side * KING &&
           pieceAt(pos, squareCode(rookFile, rank)) == side * ROOK;
}

// The en-passant file counts only when a pawn of the side to move stands
// beside the pawn that has just made its double step (whether or not the
// capture would be legal).  epSquare holds that pawn's own square.
bool enPassantCounts(const Position* pos) {
    if (pos->epSquare == 0) return false;
    const int file = fileOf(pos->epSquare), rank = rankOf(pos->epSquare);
    const int capturer = pos->sideToMove * PAWN;
    return (file > 0 && pieceAt(pos, squareCode(file - 1, rank)) == capturer) ||
           (file < 7 && pieceAt(pos, squareCode(file + 1, rank)) == capturer);
}

}  // namespace

uint64_t polyglotKey(const Position* pos) {
    uint64_t key = 0;
    for (int rank = 0; rank < 8; ++rank) {
        for (int file = 0; file < 8; ++file) {
            const int piece = pieceAt(pos, squareCode(file, rank));
            if (piece != EMPTY) key ^= POLYGLOT_RANDOM[64 * pieceNumber(piece) + 8 * rank + file];
        }
    }
    if (castlingStands(pos, 2, 0, 7, 1)) key ^= POLYGLOT_RANDOM[CASTLING_OFFSET + 0];
    if (castlingStands(pos, 1, 0, 0, 1)) key ^= POLYGLOT_RANDOM[CASTLING_OFFSET + 1];
    if (castlingStands(pos, 8, 7, 7, -1)) key ^= POLYGLOT_RANDOM[CASTLING_OFFSET + 2];
    if (castlingStands(pos, 4, 7, 0, -1)) key ^= POLYGLOT_RANDOM[CASTLING_OFFSET + 3];
    if (enPassantCounts(pos)) key ^= POLYGLOT_RANDOM[EN_PASSANT_OFFSET + fileOf(pos->epSquare)];
    if (pos->sideToMove > 0) key ^= POLYGLOT_RANDOM[WHITE_TO_MOVE_OFFSET];
    return key;
}

}  // namespace varno
