// White's captures and queen promotions for the quiescence search.
//
// A routine of its own, written out like the full generator in the same
// order, but looking only at the nearest piece on each ray, found on the
// bitboards, and at the one target of each jump, for a black piece.  A
// piece with no black piece on its lines (or among its targets) is passed
// over with one test.  Scores are those the full generator gives the same
// moves.
// The checks flag is not computed (nothing that consumes these moves reads
// it) and rook and king captures keep kind 0.  Black's mirror is capblack.cpp;
// the steps both use are in capture_steps.h.
#include "movegen/bit_tables.h"
#include "movegen/capture_steps.h"
#include "movegen/cells.h"
#include "movegen/generators.h"
#include "movegen/movegen.h"

namespace varno {

using namespace capture_steps;

Move* generateWhiteCaptures(Position* pos, Move* out) {
    const double s = pos->undoTop->move.score;
    const Bitboard occupied = occupiedBits(pos);
    const Bitboard enemy = pos->colourBits[1];
    {
        const PieceList& list = pos->pieceLists[ROOK + 6];
        for (int i = list.count - 1; i >= 0; --i) {
            const int from = list.squares[i];
            if ((tableBits(ORTHOGONAL_LINES, from) & enemy) == 0) continue;
            const double base = s - pstOf(pos, ROOK, from);
            out = slideCapture<WHITE, +4>(pos, out, ROOK, from, base, occupied, enemy);
            out = slideCapture<WHITE, +64>(pos, out, ROOK, from, base, occupied, enemy);
            out = slideCapture<WHITE, -4>(pos, out, ROOK, from, base, occupied, enemy);
            out = slideCapture<WHITE, -64>(pos, out, ROOK, from, base, occupied, enemy);
        }
    }
    {
        const PieceList& list = pos->pieceLists[BISHOP + 6];
        for (int i = list.count - 1; i >= 0; --i) {
            const int from = list.squares[i];
            if ((tableBits(DIAGONAL_LINES, from) & enemy) == 0) continue;
            const double base = s - pstOf(pos, BISHOP, from);
            out = slideCapture<WHITE, +68>(pos, out, BISHOP, from, base, occupied, enemy);
            out = slideCapture<WHITE, +60>(pos, out, BISHOP, from, base, occupied, enemy);
            out = slideCapture<WHITE, -68>(pos, out, BISHOP, from, base, occupied, enemy);
            out = slideCapture<WHITE, -60>(pos, out, BISHOP, from, base, occupied, enemy);
        }
    }
    {
        const PieceList& list = pos->pieceLists[QUEEN + 6];
        for (int i = list.count - 1; i >= 0; --i) {
            const int from = list.squares[i];
            if ((tableBits(QUEEN_LINES, from) & enemy) == 0) continue;
            const double base = s - pstOf(pos, QUEEN, from);
            out = slideCapture<WHITE, +4>(pos, out, QUEEN, from, base, occupied, enemy);
            out = slideCapture<WHITE, +64>(pos, out, QUEEN, from, base, occupied, enemy);
            out = slideCapture<WHITE, -4>(pos, out, QUEEN, from, base, occupied, enemy);
            out = slideCapture<WHITE, -64>(pos, out, QUEEN, from, base, occupied, enemy);
            out = slideCapture<WHITE, +68>(pos, out, QUEEN, from, base, occupied, enemy);
            out = slideCapture<WHITE, +60>(pos, out, QUEEN, from, base, occupied, enemy);
            out = slideCapture<WHITE, -68>(pos, out, QUEEN, from, base, occupied, enemy);
            out = slideCapture<WHITE, -60>(pos, out, QUEEN, from, base, occupied, enemy);
        }
    }
    {
        const PieceList& list = pos->pieceLists[KNIGHT + 6];
        for (int i = list.count - 1; i >= 0; --i) {
            const int from = list.squares[i];
            const Bitboard targets = tableBits(KNIGHT_TARGETS, from) & enemy;
            if (targets == 0) continue;
            const double base = s - pstOf(pos, KNIGHT, from);
            if (singleBit(targets)) {
                out = captureAt<WHITE>(pos, out, KNIGHT, from,
                                       codeOfBit(__builtin_ctzll(targets)), base);
                continue;
            }
            out = stepCapture<WHITE, +132>(pos, out, KNIGHT, from, base);
            out = stepCapture<WHITE, +124>(pos, out, KNIGHT, from, base);
            out = stepCapture<WHITE, -132>(pos, out, KNIGHT, from, base);
            out = stepCapture<WHITE, -124>(pos, out, KNIGHT, from, base);
            out = stepCapture<WHITE, +72>(pos, out, KNIGHT, from, base);
            out = stepCapture<WHITE, +56>(pos, out, KNIGHT, from, base);
            out = stepCapture<WHITE, -72>(pos, out, KNIGHT, from, base);
            out = stepCapture<WHITE, -56>(pos, out, KNIGHT, from, base);
        }
    }
    {
        const int from = pos->pieceLists[KING + 6].squares[0];
        const Bitboard targets = tableBits(KING_TARGETS, from) & enemy;
        if (targets != 0) {
            const double base = s - pstOf(pos, KING, from);
            if (singleBit(targets)) {
                out = captureAt<WHITE>(pos, out, KING, from, codeOfBit(__builtin_ctzll(targets)),
                                       base);
            } else {
                out = stepCapture<WHITE, +4>(pos, out, KING, from, base);
                out = stepCapture<WHITE, +64>(pos, out, KING, from, base);
                out = stepCapture<WHITE, -4>(pos, out, KING, from, base);
                out = stepCapture<WHITE, -64>(pos, out, KING, from, base);
                out = stepCapture<WHITE, +68>(pos, out, KING, from, base);
                out = stepCapture<WHITE, +60>(pos, out, KING, from, base);
                out = stepCapture<WHITE, -68>(pos, out, KING, from, base);
                out = stepCapture<WHITE, -60>(pos, out, KING, from, base);
            }
        }
    }
    if (pawnsMayCapture<WHITE>(pos->pieceBits[PAWN + 6], enemy)) {
        const PieceList& list = pos->pieceLists[PAWN + 6];
        for (int i = list.count - 1; i >= 0; --i) {
            const int from = list.squares[i];
            // The from-square entry only once the pawn has something to take.
            if (from < 384) {
                if ((tableBits(WHITE_PAWN_TARGETS, from) & enemy) == 0) continue;
                const double base = s - pstOf(pos, PAWN, from);
                out = stepCapture<WHITE, +68>(pos, out, PAWN, from, base);
                out = stepCapture<WHITE, +60>(pos, out, PAWN, from, base);
            } else {
                const double base = s - pstOf(pos, PAWN, from);
                out = promotionCapture<WHITE, +68>(pos, out, from, base);
                out = promotionCapture<WHITE, +60>(pos, out, from, base);
                if (whiteCell(pos, from + 64) == 0)
                    out = storeMove(out, base + pstOf(pos, QUEEN, from + 64), PAWN, false, false,
                                    KIND_PROMO_QUEEN, from, from + 64);
            }
        }
    }
    return out;
}

}  // namespace varno
