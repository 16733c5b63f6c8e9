// Making and unmaking moves: each move kind by hand, then every generated
// move over random playouts and over mangled FEN texts, each taken back to
// the exact position it was made in.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <utility>
#include <vector>

#include "movegen/movegen.h"
#include "position/position.h"
#include "perft_positions.h"
#include "position_checks.h"
#include "test_support.h"

using namespace varno;
using varno_test::makeMoveRecord;
using varno_test::sq;

namespace {

// One expected outcome: the squares named in after hold those piece indices once the move is made,
// with 0 for an empty square and a negative index for Black. Squares left out of the list are not
// compared one by one; the consistency check and the snapshot after the unmake cover them.
struct HandCase {
    const char* fen;
    Move move;
    std::vector<std::pair<const char*, int>> after;  // square, piece index
    // State expected right after the make. The value captured is the one saved in the undo entry,
    // not the captures flag of the move, so an en passant move expects 0 here although a pawn
    // disappears.
    int castling, ep, halfmove, captured;
};

// Being nonzero, it tells the outcomes apart: a pawn move or capture must give 0, and other moves
// must give 7 + 1 = 8.
const int H = 7;  // halfmove clock before every hand case

// The castling numbers are bit sums: 1 goes with a1, 2 with h1, 4 with a8 and 8 with h8. A rook
// leaving h1 turns 15 into 13, and a White king move or castling leaves 12. The kind of the move
// decides, not its squares: a1-a4 clears bit 1 as KIND_ROOK_RIGHTS but leaves 15 as KIND_NORMAL,
// and a rook-rights move from a4 changes nothing.
std::vector<HandCase> handCases() {
    return {
        {START_FEN, makeMoveRecord(5, KIND_DOUBLE_STEP, sq("e2"), sq("e4")),
         {{"e4", 5}, {"e2", 0}}, 15, 208, 0, 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", makeMoveRecord(6, KIND_CASTLE_KING, sq("e1"), sq("g1")),
         {{"g1", 6}, {"f1", 1}, {"h1", 0}, {"e1", 0}}, 12, 0, H + 1, 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", makeMoveRecord(6, KIND_CASTLE_QUEEN, sq("e1"), sq("c1")),
         {{"c1", 6}, {"d1", 1}, {"a1", 0}, {"b1", 0}, {"e1", 0}}, 12, 0, H + 1, 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", makeMoveRecord(-6, KIND_CASTLE_KING, sq("e8"), sq("g8")),
         {{"g8", -6}, {"f8", -1}, {"h8", 0}, {"e8", 0}}, 3, 0, H + 1, 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", makeMoveRecord(-6, KIND_CASTLE_QUEEN, sq("e8"), sq("c8")),
         {{"c8", -6}, {"d8", -1}, {"a8", 0}, {"e8", 0}}, 3, 0, H + 1, 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", makeMoveRecord(1, KIND_ROOK_RIGHTS, sq("a1"), sq("a4")),
         {{"a4", 1}, {"a1", 0}}, 14, 0, H + 1, 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", makeMoveRecord(1, KIND_NORMAL, sq("a1"), sq("a4")),
         {{"a4", 1}}, 15, 0, H + 1, 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", makeMoveRecord(1, KIND_ROOK_RIGHTS, sq("h1"), sq("h8"), true),
         {{"h8", 1}, {"h1", 0}}, 13, 0, 0, -1},   // capturing the corner rook keeps Black's right
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", makeMoveRecord(-1, KIND_ROOK_RIGHTS, sq("a8"), sq("a5")),
         {{"a5", -1}}, 11, 0, H + 1, 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", makeMoveRecord(-1, KIND_ROOK_RIGHTS, sq("h8"), sq("h2")),
         {{"h2", -1}}, 7, 0, H + 1, 0},
        {"4k2r/8/8/8/R7/8/8/4K2R w Kk -", makeMoveRecord(1, KIND_ROOK_RIGHTS, sq("a4"), sq("a5")),
         {{"a5", 1}}, 10, 0, H + 1, 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", makeMoveRecord(6, KIND_KING_RIGHTS, sq("e1"), sq("e2")),
         {{"e2", 6}, {"e1", 0}}, 12, 0, H + 1, 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", makeMoveRecord(-6, KIND_KING_RIGHTS, sq("e8"), sq("d7")),
         {{"d7", -6}}, 3, 0, H + 1, 0},
        {"1n2k3/P7/8/8/8/8/8/4K3 w - -", makeMoveRecord(5, KIND_PROMO_QUEEN, sq("a7"), sq("b8"), true),
         {{"b8", 3}, {"a7", 0}}, 0, 0, 0, -4},
        {"4k3/P7/8/8/8/8/8/4K3 w - -", makeMoveRecord(5, KIND_PROMO_KNIGHT, sq("a7"), sq("a8")),
         {{"a8", 4}, {"a7", 0}}, 0, 0, 0, 0},
        {"4k3/P7/8/8/8/8/8/4K3 w - -", makeMoveRecord(5, KIND_PROMO_BISHOP, sq("a7"), sq("a8")),
         {{"a8", 2}}, 0, 0, 0, 0},
        {"4k3/8/8/8/8/8/1p6/R3K3 b Q -", makeMoveRecord(-5, KIND_PROMO_ROOK, sq("b2"), sq("a1"), true),
         {{"a1", -1}, {"b2", 0}}, 1, 0, 0, 1},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", makeMoveRecord(5, KIND_EN_PASSANT, sq("e5"), sq("d6"), true),
         {{"d6", 5}, {"d5", 0}, {"e5", 0}}, 0, 0, 0, 0},
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3", makeMoveRecord(-5, KIND_EN_PASSANT, sq("e4"), sq("d3"), true),
         {{"d3", -5}, {"d4", 0}, {"e4", 0}}, 0, 0, 0, 0},
        {"4k3/8/8/3p4/8/4N3/8/4K3 w - -", makeMoveRecord(4, KIND_NORMAL, sq("e3"), sq("d5"), true),
         {{"d5", 4}, {"e3", 0}}, 0, 0, 0, -5},
        {"4k3/8/8/3p4/8/4N3/8/4K3 w - -", makeMoveRecord(4, KIND_NORMAL, sq("e3"), sq("g4")),
         {{"g4", 4}}, 0, 0, H + 1, 0},
        {"4k3/8/8/3p4/8/4N3/8/4K3 b - -", makeMoveRecord(-5, KIND_NORMAL, sq("d5"), sq("d4")),
         {{"d4", -5}}, 0, 0, 0, 0},
        // A kind the generator never writes is made as a plain move.
        {"4k3/8/8/3p4/8/4N3/8/4K3 w - -", makeMoveRecord(4, 4, sq("e3"), sq("d5"), true),
         {{"d5", 4}}, 0, 0, 0, -5},
    };
}

class MakeMove : public ::testing::Test {
protected:
    // Every test below works on the one global position, so the engine must be initialised before
    // any FEN is set up.
    void SetUp() override { varno_test::initEngineOnce(); }
};

}  // namespace

TEST_F(MakeMove, EachKindByHand) {
    for (const HandCase& c : handCases()) {
        SCOPED_TRACE(std::string(c.fen) + " " + moveToText(c.move));
        ASSERT_EQ(setupFromFen(c.fen), SETUP_OK);
        // Set before the snapshot is taken, so that the comparison after the unmake also proves
        // the clock comes back to 7 from 0 or 8.
        position.halfmoveClock = H;
        const varno_test::PositionSnapshot before = varno_test::takeSnapshot();
        makeMove(&position, c.move);
        // The first move lands in undoStack[1], because an undoTop equal to undoStack means that
        // nothing has been made. This is an ASSERT because the next lines read through undoTop.
        ASSERT_EQ(position.undoTop, position.undoStack + 1);
        EXPECT_TRUE(sameMove(position.undoTop->move, c.move));
        EXPECT_EQ(position.undoTop->captured, c.captured);
        for (auto& [name, piece] : c.after) EXPECT_EQ(pieceAt(&position, sq(name)), piece) << name;
        EXPECT_EQ(position.castling, c.castling);
        EXPECT_EQ(position.epSquare, c.ep);
        EXPECT_EQ(position.halfmoveClock, c.halfmove);
        EXPECT_EQ(position.sideToMove, before.sideToMove);  // never flipped by make
        EXPECT_EQ(varno_test::consistencyFault(), "");
        unmakeMove(&position);
        // The snapshot holds the undo pointer too, so this also checks that the entry was popped.
        EXPECT_EQ(varno_test::snapshotDifference(varno_test::takeSnapshot(), before), "");
    }
}

// makeMove and unmakeMove leave sideToMove alone, so the test sets it by hand: after each make to
// the next mover, and before each unmake to the side whose move is being taken back.
TEST_F(MakeMove, EnPassantSquareLastsOnePly) {
    ASSERT_EQ(setupFromFen(START_FEN), SETUP_OK);
    makeMove(&position, makeMoveRecord(5, KIND_DOUBLE_STEP, sq("e2"), sq("e4")));
    position.sideToMove = -1;
    EXPECT_EQ(position.epSquare, 208);
    makeMove(&position, makeMoveRecord(-4, KIND_NORMAL, sq("g8"), sq("f6")));
    position.sideToMove = 1;
    EXPECT_EQ(position.epSquare, 0);
    makeMove(&position, makeMoveRecord(5, KIND_NORMAL, sq("e4"), sq("e5")));
    position.sideToMove = -1;
    makeMove(&position, makeMoveRecord(-5, KIND_DOUBLE_STEP, sq("d7"), sq("d5")));
    // The stored square is where the double-stepped pawn landed, d5, and not the square it
    // skipped, d6.
    EXPECT_EQ(position.epSquare, sq("d5"));
    EXPECT_EQ(position.halfmoveClock, 0);
    EXPECT_EQ(gamePly(&position), 4);
    unmakeMove(&position);
    position.sideToMove = 1;
    unmakeMove(&position);
    position.sideToMove = -1;
    // With d7-d5 and e4-e5 taken back, the position is the one after Ng8-f6, which had already
    // cleared the square. Taking back the knight move as well must bring 208 back from its undo
    // entry.
    EXPECT_EQ(position.epSquare, 0);
    unmakeMove(&position);
    position.sideToMove = 1;
    EXPECT_EQ(position.epSquare, 208);
}

// Moving a piece keeps its place in its list; a capture removes the victim
// and taking it back appends the victim at the end of its list.
TEST_F(MakeMove, PieceListOrder) {
    ASSERT_EQ(setupFromFen("4k3/8/8/1n1n1n2/8/2N5/8/4K3 w - -"), SETUP_OK);
    // A reference into the live record, so the later expectations see each change without fetching
    // the list again.
    const PieceList& knights = pieceList(&position, -KNIGHT);
    ASSERT_EQ(knights.count, 3);   // b5 d5 f5
    // movePiece returns the index of the piece it took, or 0 when the target was empty. The victim
    // sits in slot 0, so d5 and f5 must close up in their old order.
    EXPECT_EQ(movePiece(sq("c3"), sq("b5")), -KNIGHT);
    EXPECT_EQ(knights.count, 2);
    EXPECT_EQ(knights.squares[0], sq("d5"));
    EXPECT_EQ(knights.squares[1], sq("f5"));
    // The third argument is the piece to put back on the vacated square. The list becomes d5, f5,
    // b5: the same set in another order, which is why snapshots compare lists sorted.
    unmovePiece(sq("b5"), sq("c3"), -KNIGHT);
    EXPECT_EQ(knights.squares[2], sq("b5"));
    EXPECT_EQ(movePiece(sq("d5"), sq("d4")), 0);
    EXPECT_EQ(knights.squares[0], sq("d4"));
    EXPECT_EQ(varno_test::consistencyFault(), "");
}

TEST_F(MakeMove, PutPieceReplaces) {
    ASSERT_EQ(setupFromFen("4k3/8/8/3r4/8/8/8/4K3 w - -"), SETUP_OK);
    // Putting a piece on an occupied square returns the old occupant, which must leave no trace in
    // the lists, keys or material. The snapshot of a fresh set-up with the queen on d5 is the
    // yardstick.
    EXPECT_EQ(putPiece(sq("d5"), QUEEN), -ROOK);
    const varno_test::PositionSnapshot replaced = varno_test::takeSnapshot();
    ASSERT_EQ(setupFromFen("4k3/8/8/3Q4/8/8/8/4K3 w - -"), SETUP_OK);
    EXPECT_EQ(varno_test::snapshotDifference(varno_test::takeSnapshot(), replaced), "");
    // The queen counts 9 and the kings nothing, so removing her has to bring the total to 0.
    EXPECT_EQ(position.nonPawnMaterial, 9);
    EXPECT_EQ(removePiece(sq("d5")), QUEEN);
    EXPECT_EQ(position.nonPawnMaterial, 0);
    EXPECT_EQ(varno_test::consistencyFault(), "");
}

namespace {

// The standard perft positions, then one with promotions and en passant
// for both sides.
const std::vector<const char*> PLAYOUT_STARTS = [] {
    std::vector<const char*> starts(std::begin(varno_test::PERFT_POSITIONS),
                                    std::end(varno_test::PERFT_POSITIONS));
    starts.push_back("4k3/1P4p1/8/3pP3/8/8/1p4P1/4K3 w - d6");
    return starts;
}();

// Raw list contents, in slot order.
std::vector<int> rawList(int piece) {
    // Unlike the snapshot this is unsorted, so it shows slot order, which decides the order in
    // which pieces are found in a list.
    const PieceList& l = pieceList(&position, piece);
    return std::vector<int>(l.squares, l.squares + l.count);
}

// Makes and unmakes every generated move of the current position, checking
// consistency after the make and exact restoration after the unmake.
// Returns the legal moves.
std::vector<Move> checkEveryMove() {
    Move list[MAX_MOVES];
    // The generated list may contain moves that leave the mover's own king attacked. Those are
    // made and unmade like the others but kept out of the returned vector.
    Move* end = generateMoves(&position, list);
    std::vector<Move> legal;
    const varno_test::PositionSnapshot before = varno_test::takeSnapshot();
    std::vector<int> lists[13];
    // Piece indices run from -6 to 6, so index p is kept at p + 6: the black king at 0, the white
    // king at 12.
    for (int p = -6; p <= 6; ++p) lists[p + 6] = rawList(p);
    for (Move* m = list; m < end; ++m) {
        SCOPED_TRACE(moveToText(*m));
        makeMove(&position, *m);
        // The make does not pass the turn, so it is flipped here, and -sideToMove in the legality
        // test below then means the side that just moved. It must be flipped back before
        // unmakeMove.
        position.sideToMove = -position.sideToMove;
        EXPECT_EQ(varno_test::consistencyFault(), "");
        if (!kingAttacked(&position, -position.sideToMove)) legal.push_back(*m);
        // Read before the unmake, which pops the entry. For a move with an empty target square it
        // is 0, so no real piece's list is exempted through it.
        int victim = position.undoTop->captured;
        position.sideToMove = -position.sideToMove;
        unmakeMove(&position);
        EXPECT_EQ(varno_test::snapshotDifference(varno_test::takeSnapshot(), before), "");
        bool promotion = m->kind == KIND_PROMO_QUEEN || m->kind == KIND_PROMO_ROOK ||
                         m->kind == KIND_PROMO_KNIGHT || m->kind == KIND_PROMO_BISHOP;
        for (int p = -6; p <= 6; ++p) {
            // Only lists that had a piece removed and appended again may change order: the
            // victim's, the pawn's after a promotion, and the enemy pawns' after en passant, where
            // the saved victim is 0 and -piece has to name the list. For b7xc8 taking a rook,
            // those are the lists of -1 and 5.
            bool reordered = p == victim || (promotion && p == m->piece) ||
                             (m->kind == KIND_EN_PASSANT && p == -m->piece);
            if (!reordered) {
                EXPECT_EQ(rawList(p), lists[p + 6]) << "order of list " << p;
            }
            lists[p + 6] = rawList(p);   // the next move starts from this order
        }
        // After a failure the record may no longer match the snapshot, so further moves would only
        // report the same damage again.
        if (testing::Test::HasFailure()) break;
    }
    return legal;
}

}  // namespace

TEST_F(MakeMove, RandomPlayoutsRestoreEverything) {
    // The standard fixes the output of mt19937 for a given seed, and moves are picked by a plain
    // remainder, so the same games are played on every run.
    std::mt19937 rng(20240611);
    for (const char* fen : PLAYOUT_STARTS) {
        SCOPED_TRACE(fen);
        for (int game = 0; game < 12; ++game) {
            ASSERT_EQ(setupFromFen(fen), SETUP_OK);
            const varno_test::PositionSnapshot start = varno_test::takeSnapshot();
            for (int ply = 0; ply < 120; ++ply) {
                std::vector<Move> legal = checkEveryMove();
                if (testing::Test::HasFailure()) return;
                // No legal move means mate or stalemate, and the game ends there. The remainder
                // taken below also needs a non-empty list.
                if (legal.empty()) break;
                makeMove(&position, legal[rng() % legal.size()]);
                position.sideToMove = -position.sideToMove;
            }
            // Takes the whole game back, up to 120 moves. The turn is flipped before each unmake,
            // so that the side to move is the one that made the move. Errors too small to show in
            // one make and unmake would add up here.
            while (position.undoTop != position.undoStack) {
                position.sideToMove = -position.sideToMove;
                unmakeMove(&position);
            }
            ASSERT_EQ(varno_test::snapshotDifference(varno_test::takeSnapshot(), start), "");
        }
    }
}

namespace {

// Everything of the record a capture changes, the list order included.
struct CaptureResult {
    varno_test::PositionSnapshot snapshot;
    std::vector<int> lists[13];
    int captured;
};

CaptureResult captureResult() {
    // The undo entry is read even when no move has been made, since undoTop then still points at
    // the bottom of the stack.
    CaptureResult r{varno_test::takeSnapshot(), {}, position.undoTop->captured};
    for (int p = -6; p <= 6; ++p) r.lists[p + 6] = rawList(p);
    return r;
}

// makeCapture and unmakeCapture leave the record exactly as makeMove and
// unmakeMove do, for every plain capture the capture generator gives (each
// of which takes a piece).
void compareCaptureMaking() {
    Move list[MAX_MOVES];
    Move* end = generateCaptures(&position, list);
    const CaptureResult before = captureResult();
    for (Move* m = list; m < end; ++m) {
        // makeCapture is compared only on plain captures, so special kinds that the capture
        // generator also lists are passed over.
        if (isSpecialKind(m->kind)) continue;
        SCOPED_TRACE(moveToText(*m));
        // A nonzero clock makes both effects visible: the capture must reset it, and the unmake
        // must restore it to 17. The real value is put back at the end of the loop body.
        position.halfmoveClock = 17;
        makeMove(&position, *m);
        const CaptureResult byMakeMove = captureResult();
        unmakeMove(&position);
        // The reference for the undo is taken here and not from the state before the loop, because
        // undoing a capture reorders the victim's list. Knights on b5, d5, f5 become d5, f5, b5
        // once b5 has been taken and restored; a second capture removes b5 from the end and puts
        // it back there, so both ways must agree.
        const CaptureResult undoneByMakeMove = captureResult();
        makeCapture(&position, *m);
        const CaptureResult byMakeCapture = captureResult();
        EXPECT_NE(byMakeCapture.captured, 0);
        unmakeCapture(&position);
        EXPECT_EQ(byMakeCapture.captured, byMakeMove.captured);
        EXPECT_EQ(varno_test::snapshotDifference(byMakeCapture.snapshot, byMakeMove.snapshot), "");
        EXPECT_EQ(varno_test::snapshotDifference(captureResult().snapshot,
                                                 undoneByMakeMove.snapshot), "");
        for (int i = 0; i < 13; ++i) {
            EXPECT_EQ(byMakeCapture.lists[i], byMakeMove.lists[i]) << "list " << i - 6;
            EXPECT_EQ(captureResult().lists[i], undoneByMakeMove.lists[i]) << "list " << i - 6;
        }
        position.halfmoveClock = before.snapshot.halfmoveClock;
        if (testing::Test::HasFailure()) return;
    }
}

}  // namespace

TEST_F(MakeMove, PlainCapturesMadeAsMakeMoveMakesThem) {
    std::mt19937 rng(20270103);
    for (const char* fen : PLAYOUT_STARTS) {
        SCOPED_TRACE(fen);
        for (int game = 0; game < 4; ++game) {
            ASSERT_EQ(setupFromFen(fen), SETUP_OK);
            for (int ply = 0; ply < 80; ++ply) {
                compareCaptureMaking();
                if (testing::Test::HasFailure()) return;
                Move list[MAX_MOVES];
                std::vector<Move> legal;
                Move* end = generateMoves(&position, list);
                for (Move* m = list; m < end; ++m) {
                    makeMove(&position, *m);
                    // The turn has not been flipped here, so sideToMove is still the side that
                    // moved, whereas checkEveryMove flips first and negates.
                    if (!kingAttacked(&position, position.sideToMove)) legal.push_back(*m);
                    unmakeMove(&position);
                }
                if (legal.empty()) break;
                makeMove(&position, legal[rng() % legal.size()]);
                position.sideToMove = -position.sideToMove;
            }
        }
    }
}

// Mangled FEN texts: whatever the set-up accepts must be a position that
// every generated move can be made in and taken back from; whatever it
// refuses must still leave a consistent record.
TEST_F(MakeMove, MangledFenTexts) {
    std::mt19937 rng(77);
    // Mixes characters that FEN uses with some it does not, such as x, 0 and 9, so that edits give
    // both acceptable and broken texts.
    const std::string alphabet = "KQRBNPkqrbnp12345678/ wb-abcdefgh36x09";
    int accepted = 0;
    for (int round = 0; round < 8000; ++round) {
        std::string fen = PLAYOUT_STARTS[rng() % std::size(PLAYOUT_STARTS)];
        int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            // May equal the length, where an insertion appends. Erasing or replacing there would
            // be out of range, hence the checks in the other two cases.
            size_t at = rng() % (fen.size() + 1);
            char c = alphabet[rng() % alphabet.size()];
            switch (rng() % 3) {
            case 0: fen.insert(at, 1, c); break;
            case 1: if (at < fen.size()) fen.erase(at, 1); break;
            default: if (at < fen.size()) fen[at] = c; break;
            }
        }
        SCOPED_TRACE(fen);
        int result = setupFromFen(fen.c_str());
        ASSERT_EQ(varno_test::consistencyFault(), "");
        if (result != SETUP_OK) continue;
        ++accepted;
        ASSERT_EQ(pieceList(&position, KING).count, 1);
        ASSERT_EQ(pieceList(&position, -KING).count, 1);
        // Bits 1 and 2 are White's rights, and bits 4 and 8, tested with 12, are Black's. An
        // accepted position may hold a right only while that king stands on its home square.
        if ((position.castling & 3) != 0) {
            ASSERT_EQ(pieceAt(&position, sq("e1")), KING);
        }
        if ((position.castling & 12) != 0) {
            ASSERT_EQ(pieceAt(&position, sq("e8")), -KING);
        }
        // A side to move that could take the king is not a position the
        // engine ever searches from; one ply of it is enough.
        if (kingAttacked(&position, -position.sideToMove)) {
            checkEveryMove();
            continue;
        }
        // Two plies deep, every move.
        for (const Move& m : checkEveryMove()) {
            makeMove(&position, m);
            position.sideToMove = -position.sideToMove;
            checkEveryMove();
            position.sideToMove = -position.sideToMove;
            unmakeMove(&position);
            if (testing::Test::HasFailure()) return;
        }
    }
    // Without a floor on accepted texts, a set-up that refused nearly everything would let the
    // loop pass while checking almost no moves.
    EXPECT_GT(accepted, 300);
}
