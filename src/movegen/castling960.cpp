// Castling in Chess960, for both colours: the king on any file between the
// two castling rooks of its back rank, each rook on any file.  King and rook
// end where standard castling puts them (c and d, or g and f); every square
// either crosses or lands on must be empty but for the two of them, and the
// king may not be in check, cross an attacked square or land on one -- also
// not on one that the rook, by moving off the rank's line, uncovers.  The
// move runs from the king's square to the rook's (position.h).  Only called
// in Chess960 and while the side holds a right.
#include "movegen/attack_rays.h"
#include "movegen/generators.h"

namespace varno {

namespace {

// Every square from a to b, both included, empty but for the king and the
// rook.
bool clearBetween(const Position* pos, int a, int b, int king, int rook) {
    const int low = a < b ? a : b, high = a < b ? b : a;
    for (int q = low; q <= high; q += 4)
        if (q != king && q != rook && wholeCell(pos, q) != 0) return false;
    return true;
}

template <int SIDE>
Move* castling960(const Position* pos, Move* out, double s, int32_t stamp) {
    const int king = kingSquare(pos, SIDE);
    if (attackedBy<-SIDE>(pos, king)) return out;
    const int backRank = king & ~31;
    const int32_t* kingMap = checkMap(pos, SIDE * KING);
    const Bitboard* bits = pos->pieceBits + 6;
    const Bitboard straight = bits[-SIDE * ROOK] | bits[-SIDE * QUEEN];
    for (int wing = 0; wing < 2; ++wing) {
        const bool kingSide = wing == 1;
        const int right = castlingRightIndex(SIDE, kingSide);
        if ((pos->castling & (1 << right)) == 0) continue;
        const int rook = pos->castlingRooks[right];
        if (ownCell<SIDE>(pos, rook) != SIDE * 512) continue;
        const int kingTo = backRank + 4 * (kingSide ? KING_SIDE_KING_FILE : QUEEN_SIDE_KING_FILE);
        const int rookTo = backRank + 4 * (kingSide ? KING_SIDE_ROOK_FILE : QUEEN_SIDE_ROOK_FILE);
        if (!clearBetween(pos, king, kingTo, king, rook) ||
            !clearBetween(pos, rook, rookTo, king, rook))
            continue;
        bool attacked = false;
        const int step = kingTo > king ? 4 : -4;
        for (int q = king; q != kingTo && !attacked;) {
            q += step;
            attacked = attackedBy<-SIDE>(pos, q);
        }
        if (attacked) continue;
        // Along the rank the target is seen as it will be: king and rook
        // off their squares and on their destinations.
        const Bitboard after = (occupiedBits(pos) & ~squareBit(king) & ~squareBit(rook)) |
                               squareBit(kingTo) | squareBit(rookTo);
        if (sliderOnRay<+4>(kingTo, after, straight) || sliderOnRay<-4>(kingTo, after, straight))
            continue;
        out = storeMove(out,
                        s - pstOf(pos, SIDE * KING, king) + pstOf(pos, SIDE * KING, kingTo) +
                            pstOf(pos, SIDE * ROOK, rookTo) - pstOf(pos, SIDE * ROOK, rook),
                        SIDE * KING, mapEntry(kingMap, kingTo) == stamp, false,
                        kingSide ? KIND_CASTLE_KING : KIND_CASTLE_QUEEN, king, rook);
    }
    return out;
}

}  // namespace

Move* generateWhiteCastling960(const Position* pos, Move* out, double s, int32_t stamp) {
    return castling960<WHITE>(pos, out, s, stamp);
}

Move* generateBlackCastling960(const Position* pos, Move* out, double s, int32_t stamp) {
    return castling960<BLACK>(pos, out, s, stamp);
}

}  // namespace varno
