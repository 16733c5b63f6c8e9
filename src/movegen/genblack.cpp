// Black's full pseudo-legal move generation, the mirror of genwhite.cpp.
//
// Reads only Black's half of the cells: 0 empty, positive a white piece,
// negative an own piece or the border (-1).  Piece indices are negative and
// so are Black's piece-square entries, so the score formulas are White's.
#include "movegen/cells.h"
#include "movegen/generators.h"
#include "movegen/move_steps.h"
#include "movegen/movegen.h"

namespace varno {

using namespace move_steps;

namespace {

// Writes one black pawn's moves. Here s is the pawn's square code, not the score it stands for in
// generateBlackMoves; base is that score with the pawn's from-square entry already taken off, so a
// record only adds the entry of the square reached and subtracts that of a piece taken.
VARNO_INLINE Move* pawnMoves(const Position* pos, Move* out, int s, double base,
                             const int32_t* map, int32_t stamp) {
    // Codes up to 127 are the first two ranks. A pawn on the second (64 to 92) can only promote,
    // so it returns early; one set up on the first finds border cells (-1) ahead and writes
    // nothing.
    if (s <= 127) {
        // One rank down and one file aside. The edge files need no test: from a2 = 64, s - 68 = -4
        // is a border cell, which reads -1 and fails v > 0.
        int v = blackCell(pos, s - 68);
        // A cell half holds the piece index times 512, so the shift gives the index back: a white
        // queen's 1536 becomes 3. The straight promotion below passes 0, having no victim.
        if (v > 0) out = promotions<BLACK>(pos, out, s, s - 68, v >> 9, base, map, stamp);
        v = blackCell(pos, s - 60);
        if (v > 0) out = promotions<BLACK>(pos, out, s, s - 60, v >> 9, base, map, stamp);
        if (blackCell(pos, s - 64) == 0)
            out = promotions<BLACK>(pos, out, s, s - 64, 0, base, map, stamp);
        return out;
    }
    if (wholeCell(pos, s - 64) == 0) {
        out = storeMove(out, base + pstOf(pos, -PAWN, s - 64), -PAWN, mapEntry(map, (s - 64)) == stamp,
                        false, KIND_NORMAL, s, s - 64);
        // Nested in the single step because both squares must be empty: e7 = 400 needs 336 and 272
        // free. 384 is a7, so pawns on lower ranks stop at the first test.
        if (s >= 384 && wholeCell(pos, s - 128) == 0)
            out = storeMove(out, base + pstOf(pos, -PAWN, s - 128), -PAWN,
                            mapEntry(map, (s - 128)) == stamp, false, KIND_DOUBLE_STEP, s, s - 128);
    }
    int v = blackCell(pos, s - 68);
    if (v > 0)
        out = storeMove(out, base + pstOf(pos, -PAWN, s - 68) - pstOfCode(pos, v, s - 68), -PAWN,
                        mapEntry(map, (s - 68)) == stamp, true, KIND_NORMAL, s, s - 68);
    v = blackCell(pos, s - 60);
    if (v > 0)
        out = storeMove(out, base + pstOf(pos, -PAWN, s - 60) - pstOfCode(pos, v, s - 60), -PAWN,
                        mapEntry(map, (s - 60)) == stamp, true, KIND_NORMAL, s, s - 60);
    // En passant only from the fourth rank, so that a pawn never takes one of
    // its own (after a null move epSquare may name a black pawn).
    const int ep = pos->epSquare;
    // epSquare is where the pawn to be taken stands, not the landing square: from d4 = 204 with ep
    // = 208 (e4), the capture lands on 144 (e3).
    if (s <= 255 && (ep == s + 4 || ep == s - 4))
        out = storeMove(out, base + pstOf(pos, -PAWN, ep - 64) - pstOf(pos, PAWN, ep), -PAWN,
                        mapEntry(map, (ep - 64)) == stamp, true, KIND_EN_PASSANT, s, ep - 64);
    return out;
}

// e8 = 464, castling rook corners a8 = 448 and h8 = 476.
// Chess960 castling has a generator of its own.
VARNO_INLINE Move* castlingMoves(const Position* pos, Move* out, double s, int32_t stamp) {
    if (pos->chess960) return generateBlackCastling960(pos, out, s, stamp);
    const int32_t* kingMap = checkMap(pos, -KING);
    // Bit 4 is the queen-side right. b8 = 452 must be empty for the rook, but gets no attack test
    // since the king does not cross it. The corner is checked for a black rook even while the
    // right is held; the king on e8 is taken from the right alone. The cell tests come first so
    // that a failed one skips the attack tests.
    if ((pos->castling & 4) && wholeCell(pos, 460) == 0 && wholeCell(pos, 456) == 0 &&
        wholeCell(pos, 452) == 0 && blackCell(pos, 448) == -512 && !attackedByWhite(pos, 464) &&
        !attackedByWhite(pos, 460) && !attackedByWhite(pos, 456))
        out = storeMove(out,
                        s - pstOf(pos, -KING, 464) + pstOf(pos, -KING, 456) +
                            pstOf(pos, -ROOK, 460) - pstOf(pos, -ROOK, 448),
                        -KING, mapEntry(kingMap, 456) == stamp, false, KIND_CASTLE_QUEEN, 464, 456);
    // Not an else: both wings can be written in one call. The rook moves too, so four entries
    // change the score, two for each piece.
    if ((pos->castling & 8) && wholeCell(pos, 468) == 0 && wholeCell(pos, 472) == 0 &&
        blackCell(pos, 476) == -512 && !attackedByWhite(pos, 464) &&
        !attackedByWhite(pos, 468) && !attackedByWhite(pos, 472))
        out = storeMove(out,
                        s - pstOf(pos, -KING, 464) + pstOf(pos, -KING, 472) +
                            pstOf(pos, -ROOK, 468) - pstOf(pos, -ROOK, 476),
                        -KING, mapEntry(kingMap, 472) == stamp, false, KIND_CASTLE_KING, 464, 472);
    return out;
}

}  // namespace

// Appends records from out on and returns the position after the last, or out itself if there are
// none. No limit is checked, so the caller's buffer must have room for them all.
Move* generateBlackMoves(Position* pos, Move* out) {
    const double s = pos->undoTop->move.score;
    // Read, not advanced: the checks flags reflect the board as the last updateCheckMap pass
    // around the white king saw it.
    const int32_t stamp = pos->blackCheckStamp;
    const bool rights = (pos->castling & 12) != 0;

    {
        const PieceList& list = pos->pieceLists[-ROOK + 6];
        const int32_t* map = checkMap(pos, -ROOK);
        // While either black right remains, every rook gets this kind, even one away from its
        // castling square.
        const int kind = rights ? pos->rookRightsKind : KIND_NORMAL;
        for (int i = list.count - 1; i >= 0; --i) {
            const int from = list.squares[i];
            // Taken off once per piece, before its destinations are added. With s = 30 and an
            // entry of -500 here, base is 530; a destination worth -505 then scores 25, better for
            // Black.
            const double base = s - pstOf(pos, -ROOK, from);
            out = slide<BLACK, +4>(pos, out, -ROOK, kind, from, base, map, stamp);
            out = slide<BLACK, +64>(pos, out, -ROOK, kind, from, base, map, stamp);
            out = slide<BLACK, -4>(pos, out, -ROOK, kind, from, base, map, stamp);
            out = slide<BLACK, -64>(pos, out, -ROOK, kind, from, base, map, stamp);
        }
    }
    {
        const PieceList& list = pos->pieceLists[-BISHOP + 6];
        const int32_t* map = checkMap(pos, -BISHOP);
        for (int i = list.count - 1; i >= 0; --i) {
            const int from = list.squares[i];
            const double base = s - pstOf(pos, -BISHOP, from);
            out = slide<BLACK, +68>(pos, out, -BISHOP, KIND_NORMAL, from, base, map, stamp);
            out = slide<BLACK, +60>(pos, out, -BISHOP, KIND_NORMAL, from, base, map, stamp);
            out = slide<BLACK, -68>(pos, out, -BISHOP, KIND_NORMAL, from, base, map, stamp);
            out = slide<BLACK, -60>(pos, out, -BISHOP, KIND_NORMAL, from, base, map, stamp);
        }
    }
    {
        const PieceList& list = pos->pieceLists[-QUEEN + 6];
        // The queen has a map of its own, marked along both lines and diagonals, so one serves all
        // eight directions.
        const int32_t* map = checkMap(pos, -QUEEN);
        for (int i = list.count - 1; i >= 0; --i) {
            const int from = list.squares[i];
            const double base = s - pstOf(pos, -QUEEN, from);
            out = slide<BLACK, +4>(pos, out, -QUEEN, KIND_NORMAL, from, base, map, stamp);
            out = slide<BLACK, +64>(pos, out, -QUEEN, KIND_NORMAL, from, base, map, stamp);
            out = slide<BLACK, -4>(pos, out, -QUEEN, KIND_NORMAL, from, base, map, stamp);
            out = slide<BLACK, -64>(pos, out, -QUEEN, KIND_NORMAL, from, base, map, stamp);
            out = slide<BLACK, +68>(pos, out, -QUEEN, KIND_NORMAL, from, base, map, stamp);
            out = slide<BLACK, +60>(pos, out, -QUEEN, KIND_NORMAL, from, base, map, stamp);
            out = slide<BLACK, -68>(pos, out, -QUEEN, KIND_NORMAL, from, base, map, stamp);
            out = slide<BLACK, -60>(pos, out, -QUEEN, KIND_NORMAL, from, base, map, stamp);
        }
    }
    {
        const PieceList& list = pos->pieceLists[-KNIGHT + 6];
        const int32_t* map = checkMap(pos, -KNIGHT);
        for (int i = list.count - 1; i >= 0; --i) {
            const int from = list.squares[i];
            const double base = s - pstOf(pos, -KNIGHT, from);
            // Two ranks and one file make 128 + 4 or 128 - 4; one rank and two files make 64 + 8
            // or 64 - 8.
            out = step<BLACK, +132>(pos, out, -KNIGHT, KIND_NORMAL, from, base, map, stamp);
            out = step<BLACK, +124>(pos, out, -KNIGHT, KIND_NORMAL, from, base, map, stamp);
            out = step<BLACK, -132>(pos, out, -KNIGHT, KIND_NORMAL, from, base, map, stamp);
            out = step<BLACK, -124>(pos, out, -KNIGHT, KIND_NORMAL, from, base, map, stamp);
            out = step<BLACK, +72>(pos, out, -KNIGHT, KIND_NORMAL, from, base, map, stamp);
            out = step<BLACK, +56>(pos, out, -KNIGHT, KIND_NORMAL, from, base, map, stamp);
            out = step<BLACK, -72>(pos, out, -KNIGHT, KIND_NORMAL, from, base, map, stamp);
            out = step<BLACK, -56>(pos, out, -KNIGHT, KIND_NORMAL, from, base, map, stamp);
        }
    }
    {
        const int32_t* map = checkMap(pos, -KING);
        const int kind = rights ? KIND_KING_RIGHTS : KIND_NORMAL;
        // Read without looking at the count, so a black king must be on the board.
        const int from = pos->pieceLists[-KING + 6].squares[0];
        const double base = s - pstOf(pos, -KING, from);
        out = step<BLACK, +4>(pos, out, -KING, kind, from, base, map, stamp);
        out = step<BLACK, +64>(pos, out, -KING, kind, from, base, map, stamp);
        out = step<BLACK, -4>(pos, out, -KING, kind, from, base, map, stamp);
        out = step<BLACK, -64>(pos, out, -KING, kind, from, base, map, stamp);
        out = step<BLACK, +68>(pos, out, -KING, kind, from, base, map, stamp);
        out = step<BLACK, +60>(pos, out, -KING, kind, from, base, map, stamp);
        out = step<BLACK, -68>(pos, out, -KING, kind, from, base, map, stamp);
        out = step<BLACK, -60>(pos, out, -KING, kind, from, base, map, stamp);
    }
    // Takes s, not base, as castling subtracts the king's from-square entry itself.
    if (pos->castling & 12) out = castlingMoves(pos, out, s, stamp);
    {
        const PieceList& list = pos->pieceLists[-PAWN + 6];
        const int32_t* map = checkMap(pos, -PAWN);
        for (int i = list.count - 1; i >= 0; --i) {
            const int from = list.squares[i];
            out = pawnMoves(pos, out, from, s - pstOf(pos, -PAWN, from), map, stamp);
        }
    }
    return out;
}

}  // namespace varno
