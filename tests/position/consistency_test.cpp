// The consistency check of the position record: a sound record passes, and
// each kind of disagreement between the board, the piece lists, the keys
// and the material is found.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "position/position.h"


#include "position_checks.h"
#include "test_support.h"

using namespace varno;
using varno_test::sq;

namespace {

// The corruptions below rely on this board: d4 and a3 are empty, and both sides still have all
// their officers, so the material sum is the same 62 as at the start.
const char* const MIDDLEGAME = "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq - 1 5";

struct Corruption {
    const char* name;
    std::function<void(Position*)> apply;
    const char* fault;   // the start of the text positionFault writes
};

TEST(Consistency, SoundRecordsPass) {
    for (const char* fen : {START_FEN, MIDDLEGAME, "8/8/8/8/8/8/8/8 w - -"}) {
        varno_test::setupFen(fen);
        // The buffer starts as "x", so the empty text expected below shows that the check clears
        // it for a sound record.
        char why[128] = "x";
        EXPECT_FALSE(positionFault(&position, why, sizeof why)) << fen;
        EXPECT_STREQ(why, "") << fen;
    }
}

TEST(Consistency, EachDisagreementIsFound) {
    // Squares in the fault texts are rank * 16 + file, counted from 0: d4 is 3 * 16 + 3 = 51, a2
    // is 16 and e1 is 4. White's two rooks plus the false entry give count 3, and 62 + 3 gives 65.
    // Cases that expect just "square" hold whichever square is reported first.
    const Corruption cases[] = {
        {"border", [](Position* p) { p->board[0] = 0; }, "border cell 0"},
        {"cell halves", [](Position* p) { p->board[cellOf(sq("a2"))] &= 0xFFFF; }, "cell of square 16"},
        {"piece without list entry", [](Position* p) { p->board[cellOf(sq("d4"))] = PIECE_CELL[PAWN + 6]; },
         "square 51 in its piece list 0 times"},
        {"list entry moved", [](Position* p) { pieceList(p, KNIGHT).squares[0] = sq("a3"); },
         "square"},
        {"list count", [](Position* p) { pieceList(p, -QUEEN).count = 0; }, "square"},
        {"extra list entry", [](Position* p) { pieceList(p, ROOK).squares[pieceList(p, ROOK).count++] = sq("d4"); },
         "count 3 of the list of piece 1"},
        {"list slot", [](Position* p) { p->listSlot[squareNumber(sq("e1"))] = 1; }, "list slot 1 of square 4"},
        {"pawn key", [](Position* p) { p->keys.pawnKey ^= 1; }, "keys differ"},
        {"black piece key", [](Position* p) { p->keys.blackPieceKey ^= 1ull << 63; }, "keys differ"},
        {"material", [](Position* p) { p->nonPawnMaterial += 3; }, "nonPawnMaterial 65, recomputed 62"},
    };
    for (const Corruption& c : cases) {
        // A fresh set-up for each case keeps one corruption from hiding the next.
        varno_test::setupFen(MIDDLEGAME);
        c.apply(&position);
        char why[128] = "";
        EXPECT_TRUE(positionFault(&position, why, sizeof why)) << c.name;
        // With start position 0, rfind can match only at the beginning, so this is a prefix test;
        // a mismatch gives npos.
        EXPECT_EQ(std::string(why).rfind(c.fault, 0), 0u) << c.name << ": " << why;
    }
    varno_test::setupFen(START_FEN);
}

TEST(ConsistencyDeathTest, RequireAbortsOnAFault) {
    varno_test::setupFen(MIDDLEGAME);
    position.nonPawnMaterial = 0;
    // The abort happens in a child process, so this process lives on with its record still
    // corrupted and has to set it up again.
    EXPECT_DEATH(requirePositionConsistent(&position, "a test"),
                 "position record inconsistent after a test: nonPawnMaterial 0");
    varno_test::setupFen(START_FEN);
}

}  // namespace
