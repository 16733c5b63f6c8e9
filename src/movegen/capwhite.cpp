// White's captures and queen promotions for the quiescence search.
//
// A routine of its own, written out like the full generator in the same
// order, but looking only at the nearest piece on each ray, found on the
// bitboards, and at the one target of each jump, for a black piece.  A
// piece with no black piece on its lines (or among its targets) is passed
// over with one test.  Scores are those the full generator gives the same
// moves.
// The checks flag is not computed (nothing that consumes these moves reads
// it) and rook and king captures keep kind 0.  Black's mirror is capblack.cpp.
#include "movegen/bit_tables.h"
#include "movegen/cells.h"
#include "movegen/generators.h"
#include "movegen/movegen.h"

namespace varno {

namespace {

// The capture of a slider along the ray in direction D: the nearest piece
// on the ray, if it is an enemy piece (enemy pieces on the ray at all is
// tested first, most rays have none).
template <int D>
VARNO_INLINE Move* slideCapture(const Position* pos, Move* out, int piece, int from, double base,
                                Bitboard occupied, Bitboard enemy) {
    const Bitboard ray = tableBits(RAY<D>, from);
    if ((ray & enemy) == 0) return out;
    const int bit = nearestBit<D>(ray & occupied);
    if (((enemy >> bit) & 1) == 0) return out;
    const int to = codeOfBit(bit);
    const int victim = whiteCell(pos, to) >> 9;
    return storeMove(out, base + pstOf(pos, piece, to) - pstOf(pos, victim, to), piece, false, true,
                     KIND_NORMAL, from, to);
}

// The capture of the one enemy piece among a piece's targets: with a
// single target the order of the directions does not matter.
VARNO_INLINE Move* captureAt(const Position* pos, Move* out, int piece, int from, int to,
                             double base) {
    const int victim = whiteCell(pos, to) >> 9;
    return storeMove(out, base + pstOf(pos, piece, to) - pstOf(pos, victim, to), piece, false, true,
                     KIND_NORMAL, from, to);
}

// Exactly one bit set.
VARNO_INLINE bool singleBit(Bitboard b) { return (b & (b - 1)) == 0; }

template <int D>
VARNO_INLINE Move* stepCapture(const Position* pos, Move* out, int piece, int from,
                               double base) {
    const int to = from + D;
    const int v = whiteCell(pos, to);
    if (v < 0)
        out = storeMove(out, base + pstOf(pos, piece, to) - pstOf(pos, v >> 9, to), piece, false,
                        true, KIND_NORMAL, from, to);
    return out;
}

template <int D>
VARNO_INLINE Move* pawnCapture(const Position* pos, Move* out, int from, double base) {
    const int to = from + D;
    const int v = whiteCell(pos, to);
    if (v < 0)
        out = storeMove(out, base + pstOf(pos, PAWN, to) - pstOf(pos, v >> 9, to), PAWN, false,
                        true, KIND_NORMAL, from, to);
    return out;
}

template <int D>
VARNO_INLINE Move* promotionCapture(const Position* pos, Move* out, int from, double base) {
    const int to = from + D;
    const int v = whiteCell(pos, to);
    if (v < 0)
        out = storeMove(out, base + pstOf(pos, QUEEN, to) - pstOf(pos, v >> 9, to), PAWN, false,
                        true, KIND_PROMO_QUEEN, from, to);
    return out;
}

}  // namespace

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
            out = slideCapture<+4>(pos, out, ROOK, from, base, occupied, enemy);
            out = slideCapture<+64>(pos, out, ROOK, from, base, occupied, enemy);
            out = slideCapture<-4>(pos, out, ROOK, from, base, occupied, enemy);
            out = slideCapture<-64>(pos, out, ROOK, from, base, occupied, enemy);
        }
    }
    {
        const PieceList& list = pos->pieceLists[BISHOP + 6];
        for (int i = list.count - 1; i >= 0; --i) {
            const int from = list.squares[i];
            if ((tableBits(DIAGONAL_LINES, from) & enemy) == 0) continue;
            const double base = s - pstOf(pos, BISHOP, from);
            out = slideCapture<+68>(pos, out, BISHOP, from, base, occupied, enemy);
            out = slideCapture<+60>(pos, out, BISHOP, from, base, occupied, enemy);
            out = slideCapture<-68>(pos, out, BISHOP, from, base, occupied, enemy);
            out = slideCapture<-60>(pos, out, BISHOP, from, base, occupied, enemy);
        }
    }
    {
        const PieceList& list = pos->pieceLists[QUEEN + 6];
        for (int i = list.count - 1; i >= 0; --i) {
            const int from = list.squares[i];
            if ((tableBits(QUEEN_LINES, from) & enemy) == 0) continue;
            const double base = s - pstOf(pos, QUEEN, from);
            out = slideCapture<+4>(pos, out, QUEEN, from, base, occupied, enemy);
            out = slideCapture<+64>(pos, out, QUEEN, from, base, occupied, enemy);
            out = slideCapture<-4>(pos, out, QUEEN, from, base, occupied, enemy);
            out = slideCapture<-64>(pos, out, QUEEN, from, base, occupied, enemy);
            out = slideCapture<+68>(pos, out, QUEEN, from, base, occupied, enemy);
            out = slideCapture<+60>(pos, out, QUEEN, from, base, occupied, enemy);
            out = slideCapture<-68>(pos, out, QUEEN, from, base, occupied, enemy);
            out = slideCapture<-60>(pos, out, QUEEN, from, base, occupied, enemy);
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
                out = captureAt(pos, out, KNIGHT, from, codeOfBit(__builtin_ctzll(targets)), base);
                continue;
            }
            out = stepCapture<+132>(pos, out, KNIGHT, from, base);
            out = stepCapture<+124>(pos, out, KNIGHT, from, base);
            out = stepCapture<-132>(pos, out, KNIGHT, from, base);
            out = stepCapture<-124>(pos, out, KNIGHT, from, base);
            out = stepCapture<+72>(pos, out, KNIGHT, from, base);
            out = stepCapture<+56>(pos, out, KNIGHT, from, base);
            out = stepCapture<-72>(pos, out, KNIGHT, from, base);
            out = stepCapture<-56>(pos, out, KNIGHT, from, base);
        }
    }
    {
        const int from = pos->pieceLists[KING + 6].squares[0];
        const double base = s - pstOf(pos, KING, from);
        const Bitboard targets = tableBits(KING_TARGETS, from) & enemy;
        if (targets != 0 && singleBit(targets)) {
            out = captureAt(pos, out, KING, from, codeOfBit(__builtin_ctzll(targets)), base);
        } else if (targets != 0) {
            out = stepCapture<+4>(pos, out, KING, from, base);
            out = stepCapture<+64>(pos, out, KING, from, base);
            out = stepCapture<-4>(pos, out, KING, from, base);
            out = stepCapture<-64>(pos, out, KING, from, base);
            out = stepCapture<+68>(pos, out, KING, from, base);
            out = stepCapture<+60>(pos, out, KING, from, base);
            out = stepCapture<-68>(pos, out, KING, from, base);
            out = stepCapture<-60>(pos, out, KING, from, base);
        }
    }
    {
        const PieceList& list = pos->pieceLists[PAWN + 6];
        for (int i = list.count - 1; i >= 0; --i) {
            const int from = list.squares[i];
            const double base = s - pstOf(pos, PAWN, from);
            if (from < 384) {
                if ((tableBits(WHITE_PAWN_TARGETS, from) & enemy) == 0) continue;
                out = pawnCapture<+68>(pos, out, from, base);
                out = pawnCapture<+60>(pos, out, from, base);
            } else {
                out = promotionCapture<+68>(pos, out, from, base);
                out = promotionCapture<+60>(pos, out, from, base);
                if (whiteCell(pos, from + 64) == 0)
                    out = storeMove(out, base + pstOf(pos, QUEEN, from + 64), PAWN, false, false,
                                    KIND_PROMO_QUEEN, from, from + 64);
            }
        }
    }
    return out;
}

}  // namespace varno
