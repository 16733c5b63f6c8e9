// FEN set-up: the fields, their defaults, and the texts that are refused or
// trimmed because the record could not hold them or make/unmake could not
// take them back.
#include <gtest/gtest.h>

#include "movegen/movegen.h"
#include "position/position.h"
#include "search/newgame.h"
#include "position_checks.h"
#include "test_support.h"

using namespace varno;
using varno_test::sq;

namespace {

// The tests share the one global position, and each begins with its own set-up, so they do not
// depend on the order they run in. SetUp runs before every test, and the engine tables must be
// ready before a position is built.
class Fen : public ::testing::Test {
protected:
    void SetUp() override { varno_test::initEngineOnce(); }
};

}  // namespace

TEST_F(Fen, StartPosition) {
    ASSERT_EQ(setupFromFen(START_FEN), SETUP_OK);
    EXPECT_EQ(position.castling, 15);
    EXPECT_EQ(position.sideToMove, 1);
    // 0 stands for no en passant. It is also the number of a1, where no pawn can land after a
    // double step, so the two meanings cannot clash.
    EXPECT_EQ(position.epSquare, 0);
    // The usual values give this sum over both sides: 2 queens * 9 + 4 rooks * 5 + 8 minor pieces
    // * 3 = 62. Pawns and kings add nothing.
    EXPECT_EQ(position.nonPawnMaterial, 62);
    EXPECT_EQ(pieceList(&position, KING).count, 1);
    EXPECT_EQ(kingSquare(&position, 1), sq("e1"));
    EXPECT_EQ(kingSquare(&position, -1), sq("e8"));
    EXPECT_EQ(pieceList(&position, PAWN).count, 8);
    EXPECT_EQ(pieceList(&position, -KNIGHT).count, 2);
    EXPECT_EQ(pieceAt(&position, sq("d1")), QUEEN);
    EXPECT_EQ(pieceAt(&position, sq("g8")), -KNIGHT);
    // An occupied cell carries the piece in both 16-bit halves, here 0xFE00 twice for a black
    // rook. The cast is needed because cells are signed and the literal does not fit in int32_t.
    EXPECT_EQ(position.board[cellOf(sq("a8"))], static_cast<int32_t>(0xFE00FE00u));
    EXPECT_EQ(position.board[cellOf(sq("e4"))], 0);
    EXPECT_EQ(varno_test::consistencyFault(), "");
}

TEST_F(Fen, PieceListsInPlacementOrder) {
    // Placement runs from a8 along the ranks down to h1.
    ASSERT_EQ(setupFromFen("4k3/8/8/8/8/8/P6P/RN2K1NR w - -"), SETUP_OK);
    // Each piece has a list of its own, so the order shows only between men of the same kind and
    // colour: the pawns on rank 2 are placed before the rooks but do not shift their slots.
    const PieceList& rooks = pieceList(&position, ROOK);
    ASSERT_EQ(rooks.count, 2);
    EXPECT_EQ(rooks.squares[0], sq("a1"));
    EXPECT_EQ(rooks.squares[1], sq("h1"));
    const PieceList& pawns = pieceList(&position, PAWN);
    ASSERT_EQ(pawns.count, 2);
    EXPECT_EQ(pawns.squares[0], sq("a2"));
}

TEST_F(Fen, Fields) {
    struct Case { const char* fen; int side, castling, ep; };
    // The castling rights are bits: Q is 1, K is 2, q is 4 and k is 8. So "Kq" gives 6 and "KQ-kx"
    // gives 11, with the dash and the unknown letter skipped; repeated letters do not add up.
    // epSquare holds the square of the pawn that moved, not the one the FEN names, as four times
    // rank * 16 + file: e6 leads to e5, 4 * (4 * 16 + 4) = 272, and e3 to e4, 208. No enemy pawn
    // needs to be able to capture. Missing fields mean White to move, no rights and no en passant.
    const Case cases[] = {
        {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2", 1, 15, 272},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", -1, 15, 208},
        {"4k3/8/8/8/8/8/8/4K3 w", 1, 0, 0},
        {"4k3/8/8/8/8/8/8/4K3", 1, 0, 0},
        {"  \t4k3/8/8/8/8/8/8/4K3 \n B", -1, 0, 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R w - -", 1, 0, 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R w qkQKKq -", 1, 15, 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R b Kq", -1, 6, 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQ-kx -", 1, 11, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_EQ(setupFromFen(c.fen), SETUP_OK);
        EXPECT_EQ(position.sideToMove, c.side);
        EXPECT_EQ(position.castling, c.castling);
        EXPECT_EQ(position.epSquare, c.ep);
        EXPECT_EQ(varno_test::consistencyFault(), "");
    }
}

TEST_F(Fen, EmptyBoard) {
    // No kings: refused, but the board is parsed and left empty.
    EXPECT_EQ(setupFromFen("8/8/8/8/8/8/8/8 b - -"), SETUP_ILLEGAL);
    // The side field is read even though the board is refused, so a caller that ignores the result
    // gets Black to move here. The empty text below goes back to the default, White.
    EXPECT_EQ(position.sideToMove, -1);
    for (const PieceList& l : position.pieceLists) EXPECT_EQ(l.count, 0);
    EXPECT_EQ(position.nonPawnMaterial, 0);
    EXPECT_EQ(varno_test::consistencyFault(), "");
    EXPECT_EQ(setupFromFen(""), SETUP_ILLEGAL);
    EXPECT_EQ(position.sideToMove, 1);
    EXPECT_EQ(setupFromFen(nullptr), SETUP_ILLEGAL);
}

TEST_F(Fen, SetUpResetsTheGameState) {
    ASSERT_EQ(setupFromFen(START_FEN), SETUP_OK);
    // The move is never taken back, which leaves a halfmove count and an undo entry for the second
    // set-up to clear.
    makeMove(&position, varno_test::makeMoveRecord(KNIGHT, KIND_NORMAL, sq("g1"), sq("f3")));
    // Set by hand so that the side certainly differs from the one the next set-up must restore.
    position.sideToMove = -1;
    // Without a clock that has really moved, the 0 expected after the second set-up would prove
    // nothing.
    ASSERT_EQ(position.halfmoveClock, 1);
    ASSERT_EQ(setupFromFen(START_FEN), SETUP_OK);
    EXPECT_EQ(position.halfmoveClock, 0);
    EXPECT_EQ(position.undoTop, position.undoStack);
    EXPECT_EQ(position.sideToMove, 1);
}

// Texts the record cannot hold, or that break make/unmake, are refused.
TEST_F(Fen, RefusedTexts) {
    struct Case { const char* fen; int result; };
    // A piece list holds 15 men, and a pawn may promote, so the pawns count towards the limit of
    // every piece they can become: 9 queens + 7 pawns = 16 is refused, 8 + 7 = 15 passes.
    // SETUP_ILLEGAL takes precedence over SETUP_UNREACHABLE: 16 knights and a king are also 17
    // men, yet the result is SETUP_ILLEGAL. The 17 men made of 8 rooks, 8 knights and a king fit
    // their lists, so only the count of men rejects them.
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR9 w", SETUP_BAD_CHARACTER},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNx w", SETUP_BAD_CHARACTER},
        {"rnbqkbnr/pppp0ppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", SETUP_BAD_CHARACTER},
        {"rnbqkbnrp/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", SETUP_ILLEGAL},  // nine squares
        {"4k3/8/8/8/8/8/8/4K3p w", SETUP_ILLEGAL},
        {"4k3/8/8/8/8/8/8/4K35 w", SETUP_ILLEGAL},
        {"4k3/8/8/8/8/8/8/4K3/8 w", SETUP_ILLEGAL},                        // nine ranks
        {"4k3/8/8/8/8/8/8/4K3/ w", SETUP_ILLEGAL},
        {"4k3/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/K7 w", SETUP_ILLEGAL},
        {"4k3/88888888 w", SETUP_ILLEGAL},
        {"k7/8/NNNNNNNN/NNNNNNNN/8/8/8/K7 w", SETUP_ILLEGAL},                // 16 knights
        {"k7/8/NNNNNNNN/NNNNNNN1/8/8/8/K7 w", SETUP_OK},                    // 15 fit
        {"k7/8/PPPPPPPP/PPPPPPPP/8/8/8/K7 w", SETUP_ILLEGAL},                // 16 pawns
        {"k7/QQQQQQQQ/Q7/8/8/8/PPPPPPP1/K7 w", SETUP_ILLEGAL},   // 9 queens + 7 pawns may become 16
        {"k7/QQQQQQQQ/8/8/8/8/PPPPPPP1/K7 w", SETUP_OK},         // 8 + 7 = 15
        {"k7/8/8/8/8/8/8/8 w", SETUP_ILLEGAL},                   // no white king
        {"8/8/8/8/8/8/8/K7 w", SETUP_ILLEGAL},                   // no black king
        {"k7/8/8/8/8/8/8/KK6 w", SETUP_ILLEGAL},                 // two white kings
        {"kk6/8/8/8/8/8/8/K7 b", SETUP_ILLEGAL},
        // A side to move that is neither w nor b.
        {"4k3/8/8/8/8/8/8/4K3 x KQ", SETUP_BAD_CHARACTER},
        {"4k3/8/8/8/8/8/8/4K3 - -", SETUP_BAD_CHARACTER},
        // Boards no game reaches: short ranks, short boards, more than 8
        // pawns or 16 men of one colour.
        {"4k3/8/8/8/8/8/8/4K2 w", SETUP_UNREACHABLE},
        {"4k3/7/8/8/8/8/8/4K3 w", SETUP_UNREACHABLE},
        {"4k3/8/8/8/8/8/4K3 w", SETUP_UNREACHABLE},
        {"4k3/8/8/8/8/8/8/4K3/ w", SETUP_ILLEGAL},                         // nine ranks, as before
        {"k7/8/8/8/PPPPPPPP/P7/8/K7 w", SETUP_UNREACHABLE},                // nine pawns
        {"k7/pppppppp/p7/8/8/8/8/K7 b", SETUP_UNREACHABLE},
        {"k7/8/RRRRRRRR/NNNNNNNN/8/8/8/K7 w", SETUP_UNREACHABLE},           // 17 men
        {"rnbqkbnr/ppppp3/P1PPP3/RNBnr3/ppppp3/P1PPP3/RNBQKBNR/8 w - -", SETUP_UNREACHABLE},
        {"k7/8/NNNNNNNN/NNNNNNN1/8/8/8/K7 w", SETUP_OK},                    // 16 men
        {"k7/pppppppp/8/8/8/8/PPPPPPPP/K7 b", SETUP_OK},                    // 8 pawns each
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        EXPECT_EQ(setupFromFen(c.fen), c.result);
        // This holds for refused texts too: wherever parsing stops, the board, lists, keys and
        // material placed so far must agree.
        EXPECT_EQ(varno_test::consistencyFault(), "");
    }
}

TEST_F(Fen, CastlingNeedsTheKingOnItsSquare) {
    struct Case { const char* fen; int castling; };
    // A right survives only while its king stands on e1 or e8. With the white king on f1, bits 1
    // and 2 go and 8 + 4 = 12 remain; with the black king on d8, 2 + 1 = 3 remain. Rooks are not
    // looked at.
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq -", 12},
        {"r2k3r/8/8/8/8/8/8/R3K2R w KQkq -", 3},
        {"r2k3r/8/8/8/8/8/8/R2K3R b KQkq -", 0},
        {"4k3/8/8/8/8/8/8/4K3 w KQkq -", 15},        // missing rooks keep the rights
        {"4K3/8/8/8/8/8/8/4k3 w KQkq -", 0},         // kings swapped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_EQ(setupFromFen(c.fen), SETUP_OK);
        EXPECT_EQ(position.castling, c.castling);
    }
}

TEST_F(Fen, EnPassantNeedsThePawnAndAnEmptySquare) {
    struct Case { const char* fen; int ep; };
    // With White to move the field must name rank 6 and a black pawn must stand one rank below, so
    // d6 gives d5; with Black to move it is rank 3 and a white pawn one rank above, so d3 gives
    // d4. Text after the square, as in "d63", spoils the whole field.
    const Case cases[] = {
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", sq("d5")},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", sq("d5")},
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3", sq("d4")},
        {"4k3/8/8/3PP3/8/8/8/4K3 w - d6", 0},        // own pawn there
        {"4k3/8/8/3nP3/8/8/8/4K3 w - d6", 0},        // not a pawn
        {"4k3/8/8/4P3/8/8/8/4K3 w - d6", 0},         // nothing there
        {"4k3/8/3r4/3pP3/8/8/8/4K3 w - d6", 0},      // passed-over square taken
        {"4k3/8/8/8/3Pp3/8/8/4K3 w - d3", 0},        // wrong rank for the side
        {"4k3/8/8/3pP3/8/8/8/4K3 b - d6", 0},
        {"4k3/8/8/8/8/8/3p4/4K3 w - d1", 0},         // would name a pawn off the board
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d9", 0},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - dz", 0},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d", 0},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d63", 0},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - i6", 0},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - -", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        // An unusable en passant field is dropped, not refused: the set-up still succeeds with
        // epSquare 0.
        ASSERT_EQ(setupFromFen(c.fen), SETUP_OK);
        EXPECT_EQ(position.epSquare, c.ep);
    }
}

TEST_F(Fen, GameSetUpFallsBackToANewGameSilently) {
    struct Case { const char* fen; int result; };
    // All these texts ask for Black to move without castling rights, so the 15 and White to move
    // checked below can come only from the new game.
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/3x4/PPPPPPPP/RNBQKBNR b - -", SETUP_BAD_CHARACTER},
        {"4k3/8/8/8/8/8/8/4K3/8 b - -", SETUP_ILLEGAL},
        {"8/8/8/8/8/8/8/8 b - -", SETUP_ILLEGAL},
    };
    ASSERT_EQ(setupFromFen(START_FEN), SETUP_OK);
    // Taken from the plain start position, this is what every fallback must reproduce.
    const varno_test::PositionSnapshot start = varno_test::takeSnapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        testing::internal::CaptureStdout();
        int result = setupGameFromFen(c.fen);
        // This ends the capture begun above, so it must run in each round before the next capture
        // starts.
        std::string printed = testing::internal::GetCapturedStdout();
        // The caller still learns why the text was refused, although a playable position is in
        // place.
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(printed, "");
        EXPECT_EQ(varno_test::snapshotDifference(varno_test::takeSnapshot(), start), "");
        EXPECT_EQ(position.castling, 15);
        EXPECT_EQ(position.sideToMove, 1);
    }
}

TEST_F(Fen, GameSetUpRefreshesTheRootMoves) {
    EXPECT_EQ(setupGameFromFen("4k3/8/8/8/8/8/8/R3K2R w KQ -"), SETUP_OK);
    Move moves[MAX_MOVES];
    Move* end = generateMoves(&position, moves);
    // An assertion that stops the test, because the loop below reads rootMoves up to the count of
    // generated moves.
    ASSERT_EQ(rootMovesEnd - rootMoves, end - moves);
    // The root list must match the generator in order as well as in content.
    for (int i = 0; i < end - moves; ++i) EXPECT_TRUE(sameMove(rootMoves[i], moves[i])) << i;

    setupStartPosition();
    // The old list is replaced, not extended: 8 pawns with 2 moves each and 2 knights with 2 each
    // make 20.
    EXPECT_EQ(rootMovesEnd - rootMoves, 20);
}

// The full-move number numbers White's moves: the White move after ply p
// since the set-up is moveNumberAfter(p).  No number, or a field that is no
// number from 1 on, numbers from 1 (with Black to move first, White's next
// move is then move 1 as well).
TEST_F(Fen, FullMoveNumberNumbersTheMoves) {
    struct Case {
        const char* fields;
        int whiteMoveAfterPly[3];   // plies 0, 1, 2
    };
    // With White to move at number 4, plies 0 and 1 give 4 and ply 2 gives 5; with Black to move,
    // White's next move is already 5 at ply 1. Numbers from 1 to 100000 are accepted. Beyond that,
    // including a value too large for 64 bits, or with trailing letters, counting starts from 1. A
    // lone "3" is the halfmove field, so it sets no move number.
    const Case cases[] = {
        {"w - - 0 1", {1, 1, 2}},      {"w - - 4 4", {4, 4, 5}},   {"b - - 4 4", {4, 5, 5}},
        {"w - - 0 100000", {100000, 100000, 100001}},
        {"w - -", {1, 1, 2}},          {"b - -", {1, 1, 2}},       {"w - - 3", {1, 1, 2}},
        {"w - - 0 0", {1, 1, 2}},      {"w - - 0 -4", {1, 1, 2}},  {"w - - 0 4x", {1, 1, 2}},
        {"w - - 0 100001", {1, 1, 2}}, {"b - - 0 99999999999999999999", {1, 1, 2}},
        {"w - - 0   7  ", {7, 7, 8}},
    };
    for (const Case& c : cases) {
        const std::string fen = std::string("4k3/8/8/8/8/8/8/4K3 ") + c.fields;
        ASSERT_EQ(setupFromFen(fen.c_str()), SETUP_OK) << fen;
        for (int ply = 0; ply < 3; ply++)
            EXPECT_EQ(moveNumberAfter(&position, ply), c.whiteMoveAfterPly[ply]) << fen << " ply " << ply;
    }
    // A new set-up forgets the number.
    ASSERT_EQ(setupFromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 30"), SETUP_OK);
    ASSERT_EQ(setupFromFen("4k3/8/8/8/8/8/8/4K3 w - -"), SETUP_OK);
    EXPECT_EQ(moveNumberAfter(&position, 0), 1);
}
