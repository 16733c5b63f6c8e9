// The capture generators of the two colours, captures and queen promotions
// for the quiescence search, as inline functions: generateCaptures
// (generate.cpp) is built on them, and the quiescence search expands them
// in place, which saves a call and the saving of registers that the
// search's own frame has saved already, at every node.
//
// Each colour has a routine of its own, written out like the full generator
// in the same order, but looking only at the nearest piece on each ray,
// found on the bitboards, and at the one target of each jump, for an enemy
// piece.  A piece with no enemy piece on its lines (or among its targets) is
// passed over with one test.  Scores are those the full generator gives the
// same moves.  The checks flag is not computed (nothing that consumes these
// moves reads it) and rook and king captures keep kind 0.  Black's routine
// is the mirror of White's: Black's half of the cells, a positive value is a
// white piece, and White's pieces are the enemy bitboard.  The steps both
// use are in capture_steps.h.
#pragma once

#include "movegen/bit_tables.h"
#include "movegen/capture_steps.h"
#include "movegen/cells.h"
#include "position/position.h"

namespace varno {

// White's captures.
VARNO_INLINE Move* generateWhiteCaptures(Position* pos, Move* out) {
    using namespace capture_steps;
    // The score stored with the move on top of the undo stack is the starting point for every
    // score made here, so that entry must hold the score of the position on the board before this
    // is called. Each new score is then a small correction to it and not a fresh evaluation.
    const double s = pos->undoTop->move.score;
    const Bitboard occupied = occupiedBits(pos);
    // One snapshot of both colours serves all the slider calls below. Nothing in this routine
    // makes a move, so it stays true to the end.
    const Bitboard enemy = pos->colourBits[1];
    {
        const PieceList& list = pos->pieceLists[ROOK + 6];
        // The lists are walked from the last entry to the first. The order of the moves follows
        // from this direction, so turning the loop round would break the agreement with the full
        // generator's order.
        for (int i = list.count - 1; i >= 0; --i) {
            const int from = list.squares[i];
            // The line table takes no account of blockers, so this test only rules rooks out. A
            // rook on a1 with its own pawn on a2 and an enemy piece on a8 passes it, and finds
            // nothing on that file because a2 is nearer.
            if ((tableBits(ORTHOGONAL_LINES, from) & enemy) == 0) continue;
            // The part of the score that all moves of this rook share: the position's score less
            // what the rook was worth on the square it leaves. With s = 30 and a from-square value
            // of 5, base is 25, and each move adds the rest for its own target.
            const double base = s - pstOf(pos, ROOK, from);
            // Each call takes the current end of the list and hands back the new one, so the
            // result has to be assigned to out every time; a dropped result would let the next
            // move overwrite this one.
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
            // A diagonal step is a rank step of 64 plus or minus a file step of 4: +68 goes up and
            // towards the h-file, +60 up and towards the a-file, and the negative steps are their
            // opposites.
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
            // The four straight rays come before the four diagonal ones, each group in the order
            // used for rook and bishop.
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
            // Besides saving work, this keeps zero away from the bit scan below, whose result is
            // undefined for an empty word.
            if (targets == 0) continue;
            const double base = s - pstOf(pos, KNIGHT, from);
            // With a single target there is no order to keep, so its square is read straight from
            // the bit and the eight steps are skipped. Bit 35 (d5) is rank 4, file 3, which gives
            // code 4 * 64 + 3 * 4 = 268.
            if (singleBit(targets)) {
                out = captureAt<WHITE>(pos, out, KNIGHT, from,
                                       codeOfBit(__builtin_ctzll(targets)), base);
                continue;
            }
            // With two or more targets the steps are tried in a fixed order. Scanning the bits
            // instead would give the same captures in another order, lowest square first. The
            // steps are two ranks and one file (132 = 128 + 4, 124 = 128 - 4), then one rank and
            // two files (72 = 64 + 8, 56 = 64 - 8).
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
        // Entry 0 is read without looking at the count, so White must have a king on the board.
        const int from = pos->pieceLists[KING + 6].squares[0];
        // The mask tells only that an enemy piece stands next to the king, not whether that piece
        // is protected.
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
    // The quiet promotions further down stand behind this test too, so narrowing it to pawns with
    // something to take would lose them.
    if (pawnsMayCapture<WHITE>(pos->pieceBits[PAWN + 6], enemy)) {
        const PieceList& list = pos->pieceLists[PAWN + 6];
        for (int i = list.count - 1; i >= 0; --i) {
            const int from = list.squares[i];
            // The from-square entry only once the pawn has something to take.
            if (from < 384) {
                // Codes below 384 are the ranks up to the sixth: h6 is 5 * 64 + 7 * 4 = 348, while
                // a7 is 6 * 64 = 384. Here a pawn without an enemy piece on its two target squares
                // has no move to add.
                if ((tableBits(WHITE_PAWN_TARGETS, from) & enemy) == 0) continue;
                const double base = s - pstOf(pos, PAWN, from);
                out = stepCapture<WHITE, +68>(pos, out, PAWN, from, base);
                out = stepCapture<WHITE, +60>(pos, out, PAWN, from, base);
            } else {
                // On the seventh rank there is no early exit on the target table, because a pawn
                // with nothing to take may still promote by a plain push.
                const double base = s - pstOf(pos, PAWN, from);
                out = promotionCapture<WHITE, +68>(pos, out, from, base);
                out = promotionCapture<WHITE, +60>(pos, out, from, base);
                // The push needs an empty square ahead, which is on the board for any pawn on this
                // rank: from e7 (400) it is e8 (464). The move is stored as a pawn's, but scored
                // with the value of a queen on the new square, so the pawn's value leaves the
                // score and the queen's enters it.
                if (whiteCell(pos, from + 64) == 0)
                    out = storeMove(out, base + pstOf(pos, QUEEN, from + 64), PAWN, false, false,
                                    KIND_PROMO_QUEEN, from, from + 64);
            }
        }
    }
    // The new moves run from the pointer passed in up to this one. If the two are equal, nothing
    // was found; no end mark is written here, so the caller has to keep both.
    return out;
}

// Black's captures.
VARNO_INLINE Move* generateBlackCaptures(Position* pos, Move* out) {
    using namespace capture_steps;
    // The score is taken over without a change of sign, and the sums below have the same form as
    // White's. Any difference between the colours must therefore come from what pstOf gives for
    // the negative piece codes.
    const double s = pos->undoTop->move.score;
    const Bitboard occupied = occupiedBits(pos);
    const Bitboard enemy = pos->colourBits[0];
    {
        // Black's pieces have negative codes, so with the offset of 6 their lists lie below the
        // middle of the array and White's above it.
        const PieceList& list = pos->pieceLists[-ROOK + 6];
        for (int i = list.count - 1; i >= 0; --i) {
            const int from = list.squares[i];
            if ((tableBits(ORTHOGONAL_LINES, from) & enemy) == 0) continue;
            const double base = s - pstOf(pos, -ROOK, from);
            // The ray directions are not mirrored: a black rook also looks along +4 and +64 first.
            // Only the piece code, the colour and the enemy set differ from White's calls.
            out = slideCapture<BLACK, +4>(pos, out, -ROOK, from, base, occupied, enemy);
            out = slideCapture<BLACK, +64>(pos, out, -ROOK, from, base, occupied, enemy);
            out = slideCapture<BLACK, -4>(pos, out, -ROOK, from, base, occupied, enemy);
            out = slideCapture<BLACK, -64>(pos, out, -ROOK, from, base, occupied, enemy);
        }
    }
    {
        const PieceList& list = pos->pieceLists[-BISHOP + 6];
        for (int i = list.count - 1; i >= 0; --i) {
            const int from = list.squares[i];
            if ((tableBits(DIAGONAL_LINES, from) & enemy) == 0) continue;
            const double base = s - pstOf(pos, -BISHOP, from);
            out = slideCapture<BLACK, +68>(pos, out, -BISHOP, from, base, occupied, enemy);
            out = slideCapture<BLACK, +60>(pos, out, -BISHOP, from, base, occupied, enemy);
            out = slideCapture<BLACK, -68>(pos, out, -BISHOP, from, base, occupied, enemy);
            out = slideCapture<BLACK, -60>(pos, out, -BISHOP, from, base, occupied, enemy);
        }
    }
    {
        const PieceList& list = pos->pieceLists[-QUEEN + 6];
        for (int i = list.count - 1; i >= 0; --i) {
            const int from = list.squares[i];
            if ((tableBits(QUEEN_LINES, from) & enemy) == 0) continue;
            const double base = s - pstOf(pos, -QUEEN, from);
            out = slideCapture<BLACK, +4>(pos, out, -QUEEN, from, base, occupied, enemy);
            out = slideCapture<BLACK, +64>(pos, out, -QUEEN, from, base, occupied, enemy);
            out = slideCapture<BLACK, -4>(pos, out, -QUEEN, from, base, occupied, enemy);
            out = slideCapture<BLACK, -64>(pos, out, -QUEEN, from, base, occupied, enemy);
            out = slideCapture<BLACK, +68>(pos, out, -QUEEN, from, base, occupied, enemy);
            out = slideCapture<BLACK, +60>(pos, out, -QUEEN, from, base, occupied, enemy);
            out = slideCapture<BLACK, -68>(pos, out, -QUEEN, from, base, occupied, enemy);
            out = slideCapture<BLACK, -60>(pos, out, -QUEEN, from, base, occupied, enemy);
        }
    }
    {
        const PieceList& list = pos->pieceLists[-KNIGHT + 6];
        for (int i = list.count - 1; i >= 0; --i) {
            const int from = list.squares[i];
            const Bitboard targets = tableBits(KNIGHT_TARGETS, from) & enemy;
            if (targets == 0) continue;
            const double base = s - pstOf(pos, -KNIGHT, from);
            if (singleBit(targets)) {
                // The bit scan relies on the zero test above, as in White's routine.
                out = captureAt<BLACK>(pos, out, -KNIGHT, from,
                                       codeOfBit(__builtin_ctzll(targets)), base);
                continue;
            }
            out = stepCapture<BLACK, +132>(pos, out, -KNIGHT, from, base);
            out = stepCapture<BLACK, +124>(pos, out, -KNIGHT, from, base);
            out = stepCapture<BLACK, -132>(pos, out, -KNIGHT, from, base);
            out = stepCapture<BLACK, -124>(pos, out, -KNIGHT, from, base);
            out = stepCapture<BLACK, +72>(pos, out, -KNIGHT, from, base);
            out = stepCapture<BLACK, +56>(pos, out, -KNIGHT, from, base);
            out = stepCapture<BLACK, -72>(pos, out, -KNIGHT, from, base);
            out = stepCapture<BLACK, -56>(pos, out, -KNIGHT, from, base);
        }
    }
    {
        // Black must have a king on the board as well, since the count is not looked at here
        // either.
        const int from = pos->pieceLists[-KING + 6].squares[0];
        const Bitboard targets = tableBits(KING_TARGETS, from) & enemy;
        if (targets != 0) {
            const double base = s - pstOf(pos, -KING, from);
            if (singleBit(targets)) {
                out = captureAt<BLACK>(pos, out, -KING, from, codeOfBit(__builtin_ctzll(targets)),
                                       base);
            } else {
                out = stepCapture<BLACK, +4>(pos, out, -KING, from, base);
                out = stepCapture<BLACK, +64>(pos, out, -KING, from, base);
                out = stepCapture<BLACK, -4>(pos, out, -KING, from, base);
                out = stepCapture<BLACK, -64>(pos, out, -KING, from, base);
                out = stepCapture<BLACK, +68>(pos, out, -KING, from, base);
                out = stepCapture<BLACK, +60>(pos, out, -KING, from, base);
                out = stepCapture<BLACK, -68>(pos, out, -KING, from, base);
                out = stepCapture<BLACK, -60>(pos, out, -KING, from, base);
            }
        }
    }
    if (pawnsMayCapture<BLACK>(pos->pieceBits[-PAWN + 6], enemy)) {
        const PieceList& list = pos->pieceLists[-PAWN + 6];
        for (int i = list.count - 1; i >= 0; --i) {
            const int from = list.squares[i];
            // The from-square entry only once the pawn has something to take.
            if (from >= 128) {
                // Codes from 128 up are the third rank and beyond: a3 is 2 * 64 = 128, while h2 is
                // 64 + 7 * 4 = 92 and takes the promotion branch.
                if ((tableBits(BLACK_PAWN_TARGETS, from) & enemy) == 0) continue;
                const double base = s - pstOf(pos, -PAWN, from);
                // Unlike the pieces' steps, the pawn steps are White's negated, so the side tried
                // first changes too: a white pawn on e4 looks at f5 before d5, a black pawn on e5
                // at d4 before f4.
                out = stepCapture<BLACK, -68>(pos, out, -PAWN, from, base);
                out = stepCapture<BLACK, -60>(pos, out, -PAWN, from, base);
            } else {
                const double base = s - pstOf(pos, -PAWN, from);
                out = promotionCapture<BLACK, -68>(pos, out, from, base);
                out = promotionCapture<BLACK, -60>(pos, out, from, base);
                // A pawn on the second rank has code 64 to 92, so the square ahead has code 0 to
                // 28 and is on the board: from e2 (80) it is e1 (16). The push comes after both
                // captures, as for White.
                if (blackCell(pos, from - 64) == 0)
                    out = storeMove(out, base + pstOf(pos, -QUEEN, from - 64), -PAWN, false, false,
                                    KIND_PROMO_QUEEN, from, from - 64);
            }
        }
    }
    return out;
}

}  // namespace varno
