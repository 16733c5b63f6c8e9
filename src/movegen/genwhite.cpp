// White's full pseudo-legal move generation.
//
// Written out piece type by piece type and direction by direction (each
// direction is a template argument, so every cell offset is a constant) and
// reading only White's half of the cells: 0 empty, negative a black piece,
// positive an own piece or the border.  Every move is scored with the
// incremental score of the position it leads to, formed in double precision
// from the running score minus the mover's from-square entry (once per piece)
// and rounded to float once when stored.  Black's mirror is genblack.cpp;
// the steps both use are in move_steps.h.
#include "movegen/cells.h"
#include "movegen/generators.h"
#include "movegen/move_steps.h"
#include "movegen/movegen.h"

namespace varno {

using namespace move_steps;

namespace {

// Appends the moves of the white pawn on s. Square codes grow by 4 per file and 64 per rank, with
// room for 16 files in a row, so a capture past the edge lands on a border cell: h2 = 92 gives 92
// + 68 = 160, just beyond h3 = 156. The border is positive in White's half, so the v < 0 tests
// reject it without a file check.
VARNO_INLINE Move* pawnMoves(const Position* pos, Move* out, int s, double base,
                             const int32_t* map, int32_t stamp) {
    // The seventh rank starts at 6 * 64 = 384. Each move from there promotes, and neither a double
    // step nor en passant can arise, so this branch returns by itself.
    if (s >= 384) {
        int v = whiteCell(pos, s + 68);
        // The cell half holds the piece code times 512, so the shift by 9 recovers the signed
        // code: a black queen is -1536, and -1536 >> 9 = -3.
        if (v < 0) out = promotions<WHITE>(pos, out, s, s + 68, v >> 9, base, map, stamp);
        v = whiteCell(pos, s + 60);
        if (v < 0) out = promotions<WHITE>(pos, out, s, s + 60, v >> 9, base, map, stamp);
        if (whiteCell(pos, s + 64) == 0)
            out = promotions<WHITE>(pos, out, s, s + 64, 0, base, map, stamp);
        return out;
    }
    if (wholeCell(pos, s + 64) == 0) {
        out = storeMove(out, base + pstOf(pos, PAWN, s + 64), PAWN, mapEntry(map, (s + 64)) == stamp,
                        false, KIND_NORMAL, s, s + 64);
        // Nested in the single-step test because both squares must be empty. Codes up to 127 cover
        // the first two ranks, which for a pawn means the second: e2 = 80 passes over 144 and
        // lands on 208.
        if (s <= 127 && wholeCell(pos, s + 128) == 0)
            out = storeMove(out, base + pstOf(pos, PAWN, s + 128), PAWN,
                            mapEntry(map, (s + 128)) == stamp, false, KIND_DOUBLE_STEP, s, s + 128);
    }
    int v = whiteCell(pos, s + 68);
    // The victim's table entry is subtracted at the target square, since the running score still
    // contains it there.
    if (v < 0)
        out = storeMove(out, base + pstOf(pos, PAWN, s + 68) - pstOfCode(pos, v, s + 68), PAWN,
                        mapEntry(map, (s + 68)) == stamp, true, KIND_NORMAL, s, s + 68);
    v = whiteCell(pos, s + 60);
    if (v < 0)
        out = storeMove(out, base + pstOf(pos, PAWN, s + 60) - pstOfCode(pos, v, s + 60), PAWN,
                        mapEntry(map, (s + 60)) == stamp, true, KIND_NORMAL, s, s + 60);
    // En passant only from the fifth rank, so that a pawn never takes one of
    // its own (after a null move epSquare may name a white pawn).
    const int ep = pos->epSquare;
    // Here epSquare is the square of the pawn to be taken, not the one landed on. With a white
    // pawn on e5 = 272 and a black one on d5 = 268, ep equals s - 4 and the move ends on d6 = 332,
    // while the victim's entry comes off at 268. The landing square is not tested: it counts on ep
    // naming a pawn that has just passed over it.
    if (s >= 256 && (ep == s + 4 || ep == s - 4))
        out = storeMove(out, base + pstOf(pos, PAWN, ep + 64) - pstOf(pos, -PAWN, ep), PAWN,
                        mapEntry(map, (ep + 64)) == stamp, true, KIND_EN_PASSANT, s, ep + 64);
    return out;
}

// e1 = 16, castling rook corners a1 = 0 and h1 = 28.
// Chess960 castling has a generator of its own.
VARNO_INLINE Move* castlingMoves(const Position* pos, Move* out, double s, int32_t stamp) {
    // The tests below assume the king on e1 and rooks in the corners, so Chess960 positions must
    // leave before them.
    if (pos->chess960) return generateWhiteCastling960(pos, out, s, stamp);
    const int32_t* kingMap = checkMap(pos, KING);
    // Bit 1 is the queen's side. b1 = 4 must be empty for the rook to pass but may be attacked, as
    // the king only crosses d1 and lands on c1. The rook itself is looked for on a1 (code 1 * 512)
    // besides the right. The cheap cell tests come first, so the attack tests run only when the
    // path is clear.
    if ((pos->castling & 1) && wholeCell(pos, 12) == 0 && wholeCell(pos, 8) == 0 &&
        wholeCell(pos, 4) == 0 && whiteCell(pos, 0) == 512 && !attackedByBlack(pos, 16) &&
        !attackedByBlack(pos, 12) && !attackedByBlack(pos, 8))
        out = storeMove(out,
                        s - pstOf(pos, KING, 16) + pstOf(pos, KING, 8) + pstOf(pos, ROOK, 12) -
                            pstOf(pos, ROOK, 0),
                        KING, mapEntry(kingMap, 8) == stamp, false, KIND_CASTLE_QUEEN, 16, 8);
    // Bit 2 is the king's side, where each square between king and rook is also crossed or reached
    // by the king, so both need to be empty and unattacked.
    if ((pos->castling & 2) && wholeCell(pos, 20) == 0 && wholeCell(pos, 24) == 0 &&
        whiteCell(pos, 28) == 512 && !attackedByBlack(pos, 16) && !attackedByBlack(pos, 20) &&
        !attackedByBlack(pos, 24))
        out = storeMove(out,
                        s - pstOf(pos, KING, 16) + pstOf(pos, KING, 24) + pstOf(pos, ROOK, 20) -
                            pstOf(pos, ROOK, 28),
                        KING, mapEntry(kingMap, 24) == stamp, false, KIND_CASTLE_KING, 16, 24);
    return out;
}

}  // namespace

// Moves may leave the white king attacked; callers test that afterwards, for instance with
// moveKeepsKingSafe. Nothing here checks the room behind out, so the caller's array must hold the
// longest list, as the MAX_MOVES arrays in perft.cpp do.
Move* generateWhiteMoves(Position* pos, Move* out) {
    // The move that led to this position carries the position's own score, because generated moves
    // are scored by where they lead. The top undo entry must therefore hold a valid score before
    // generation starts.
    const double s = pos->undoTop->move.score;
    // A move is flagged as a check when its destination's map entry equals this stamp. The maps
    // are only read here, so they must already be marked for the current position.
    const int32_t stamp = pos->whiteCheckStamp;
    const bool rights = (pos->castling & 3) != 0;

    {
        // Lists are indexed by signed piece code plus 6, which puts the white rooks at 7.
        const PieceList& list = pos->pieceLists[ROOK + 6];
        const int32_t* map = checkMap(pos, ROOK);
        // While White keeps either right, moves of all white rooks carry this kind, not just those
        // of a corner rook.
        const int kind = rights ? pos->rookRightsKind : KIND_NORMAL;
        // Undoing a capture puts the piece back at the end of its list, so the order of generated
        // moves can differ between visits to the same position.
        for (int i = list.count - 1; i >= 0; --i) {
            const int from = list.squares[i];
            const double base = s - pstOf(pos, ROOK, from);
            out = slide<WHITE, +4>(pos, out, ROOK, kind, from, base, map, stamp);
            out = slide<WHITE, +64>(pos, out, ROOK, kind, from, base, map, stamp);
            out = slide<WHITE, -4>(pos, out, ROOK, kind, from, base, map, stamp);
            out = slide<WHITE, -64>(pos, out, ROOK, kind, from, base, map, stamp);
        }
    }
    {
        const PieceList& list = pos->pieceLists[BISHOP + 6];
        const int32_t* map = checkMap(pos, BISHOP);
        for (int i = list.count - 1; i >= 0; --i) {
            const int from = list.squares[i];
            const double base = s - pstOf(pos, BISHOP, from);
            out = slide<WHITE, +68>(pos, out, BISHOP, KIND_NORMAL, from, base, map, stamp);
            out = slide<WHITE, +60>(pos, out, BISHOP, KIND_NORMAL, from, base, map, stamp);
            out = slide<WHITE, -68>(pos, out, BISHOP, KIND_NORMAL, from, base, map, stamp);
            out = slide<WHITE, -60>(pos, out, BISHOP, KIND_NORMAL, from, base, map, stamp);
        }
    }
    {
        const PieceList& list = pos->pieceLists[QUEEN + 6];
        const int32_t* map = checkMap(pos, QUEEN);
        for (int i = list.count - 1; i >= 0; --i) {
            const int from = list.squares[i];
            const double base = s - pstOf(pos, QUEEN, from);
            out = slide<WHITE, +4>(pos, out, QUEEN, KIND_NORMAL, from, base, map, stamp);
            out = slide<WHITE, +64>(pos, out, QUEEN, KIND_NORMAL, from, base, map, stamp);
            out = slide<WHITE, -4>(pos, out, QUEEN, KIND_NORMAL, from, base, map, stamp);
            out = slide<WHITE, -64>(pos, out, QUEEN, KIND_NORMAL, from, base, map, stamp);
            out = slide<WHITE, +68>(pos, out, QUEEN, KIND_NORMAL, from, base, map, stamp);
            out = slide<WHITE, +60>(pos, out, QUEEN, KIND_NORMAL, from, base, map, stamp);
            out = slide<WHITE, -68>(pos, out, QUEEN, KIND_NORMAL, from, base, map, stamp);
            out = slide<WHITE, -60>(pos, out, QUEEN, KIND_NORMAL, from, base, map, stamp);
        }
    }
    {
        const PieceList& list = pos->pieceLists[KNIGHT + 6];
        const int32_t* map = checkMap(pos, KNIGHT);
        for (int i = list.count - 1; i >= 0; --i) {
            const int from = list.squares[i];
            const double base = s - pstOf(pos, KNIGHT, from);
            // Jumps need no edge test either: from h1 = 28, +72 gives 100, beyond h2 = 92 and so
            // on the border.
            out = step<WHITE, +132>(pos, out, KNIGHT, KIND_NORMAL, from, base, map, stamp);
            out = step<WHITE, +124>(pos, out, KNIGHT, KIND_NORMAL, from, base, map, stamp);
            out = step<WHITE, -132>(pos, out, KNIGHT, KIND_NORMAL, from, base, map, stamp);
            out = step<WHITE, -124>(pos, out, KNIGHT, KIND_NORMAL, from, base, map, stamp);
            out = step<WHITE, +72>(pos, out, KNIGHT, KIND_NORMAL, from, base, map, stamp);
            out = step<WHITE, +56>(pos, out, KNIGHT, KIND_NORMAL, from, base, map, stamp);
            out = step<WHITE, -72>(pos, out, KNIGHT, KIND_NORMAL, from, base, map, stamp);
            out = step<WHITE, -56>(pos, out, KNIGHT, KIND_NORMAL, from, base, map, stamp);
        }
    }
    {
        const int32_t* map = checkMap(pos, KING);
        const int kind = rights ? KIND_KING_RIGHTS : KIND_NORMAL;
        // Slot 0 is read without looking at the count, so White must have a king on the board.
        const int from = pos->pieceLists[KING + 6].squares[0];
        const double base = s - pstOf(pos, KING, from);
        out = step<WHITE, +4>(pos, out, KING, kind, from, base, map, stamp);
        out = step<WHITE, +64>(pos, out, KING, kind, from, base, map, stamp);
        out = step<WHITE, -4>(pos, out, KING, kind, from, base, map, stamp);
        out = step<WHITE, -64>(pos, out, KING, kind, from, base, map, stamp);
        out = step<WHITE, +68>(pos, out, KING, kind, from, base, map, stamp);
        out = step<WHITE, +60>(pos, out, KING, kind, from, base, map, stamp);
        out = step<WHITE, -68>(pos, out, KING, kind, from, base, map, stamp);
        out = step<WHITE, -60>(pos, out, KING, kind, from, base, map, stamp);
    }
    // Castling gets s itself, since it removes the king's from-square entry on its own.
    if (pos->castling & 3) out = castlingMoves(pos, out, s, stamp);
    {
        const PieceList& list = pos->pieceLists[PAWN + 6];
        const int32_t* map = checkMap(pos, PAWN);
        for (int i = list.count - 1; i >= 0; --i) {
            const int from = list.squares[i];
            out = pawnMoves(pos, out, from, s - pstOf(pos, PAWN, from), map, stamp);
        }
    }
    return out;
}

}  // namespace varno
