// Capture generation for the quiescence search.
#include <gtest/gtest.h>

#include "movegen/movegen.h"
#include "position/position.h"


#include "movegen_util.h"

using namespace movegen_test;

namespace {

struct CaptureCase {
    const char* fen;
    const char* moves;
};

const CaptureCase CAPTURE_CASES[] = {
    // Direction +4 before +64.
    {"4k3/8/8/n7/8/8/8/R3K2b w - -", "a1a5"},
    {"4k3/8/8/n7/8/8/4K3/R6b w - -", "a1h1 a1a5"},
    // Capture-promotions +68 then +60, then the advance; queens only.
    {"r1r1k3/1P6/8/8/8/8/8/4K3 w - -", "b7c8q b7a8q b7b8q"},
    {"4k3/8/8/8/8/8/1p6/R1R1K3 b - -", "b2a1q b2c1q b2b1q"},
    // Pawns on the edge files take towards the board, both colours, with
    // no other pawn that could take beside them.
    {"4k3/8/8/8/1p6/P7/8/4K3 w - -", "a3b4"},
    {"4k3/8/8/8/6p1/7P/8/4K3 w - -", "h3g4"},
    {"4k3/8/p7/1P6/8/8/8/4K3 b - -", "a6b5"},
    {"4k3/8/7p/6P1/8/8/8/4K3 b - -", "h6g5"},
    // A pawn's square beside the board edge is no target across it.
    {"4k3/n7/8/7P/8/8/8/4K3 w - -", ""},
    {"4k3/8/8/8/p7/8/7N/4K3 b - -", ""},
    // No en passant.
    {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3", ""},
    // A knight in the corner reaches b3 and c2 only.
    {"4k3/8/8/8/8/1p6/2p5/N3K3 w - -", "a1b3 a1c2"},
    // The king takes a defended knight: pseudo-legal.
    {"8/8/8/8/1B6/4k3/3N4/6K1 b - -", "e3d2"},
};

class CaptureOrderTest : public ::testing::TestWithParam<CaptureCase> {};

TEST_P(CaptureOrderTest, FixedOrder) {
    setup(GetParam().fen);
    EXPECT_EQ(generatedText(true), GetParam().moves) << GetParam().fen;
}

INSTANTIATE_TEST_SUITE_P(Examples, CaptureOrderTest,
                         ::testing::ValuesIn(CAPTURE_CASES));

TEST(Captures, NothingToTakeReturnsOut) {
    setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    Move buf[varno::MAX_MOVES];
    EXPECT_EQ(varno::generateCaptures(pos(), buf), buf);
}

// Rooks, bishops, queens, knights, the king, pawns; scores by the rule of
// the full generator.
TEST(Captures, PieceOrderAndScores) {
    const float s = 0.75f;
    setup("4k3/8/8/3b3n/2Pp4/1N6/3p2B1/Q3K2R w - -", s);
    fillPst(3);
    std::vector<Move> list = generate(true);
    EXPECT_EQ(listText(list.data(), list.data() + list.size()),
              "h1h5 g2d5 a1d4 b3d4 b3d2 e1d2 c4d5");
    ASSERT_EQ(list.size(), 7u);
    const int movers[] = {1, 2, 3, 4, 4, 6, 5};
    const int victims[] = {-4, -2, -5, -5, -5, -5, -2};
    for (int i = 0; i < 7; ++i) {
        const Move& m = list[i];
        const double v = static_cast<double>(s) - pstAt(movers[i], m.from) +
                         pstAt(movers[i], m.to) - pstAt(victims[i], m.to);
        EXPECT_EQ(m.score, static_cast<float>(v)) << moveText(m);
        EXPECT_EQ(m.kind, 0);
    }
    EXPECT_EQ(list[6].piece, varno::PAWN);
    // The push-promotion is scored as a queen arriving on an empty square.
    setup("4k3/1P6/8/8/8/8/8/4K3 w - -", s);
    fillPst(5);
    list = generate(true);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].kind, varno::KIND_PROMO_QUEEN);
    EXPECT_EQ(list[0].score, static_cast<float>(static_cast<double>(s) - pstAt(5, sq("b7")) +
                                                pstAt(3, sq("b8"))));
}

// Over random playouts the capture list is the full list cut down to what
// the quiescence search wants: captures without en passant, and promotions to
// a queen; same order, same scores.
TEST(Captures, MatchFullGenerationOnPlayouts) {
    int compared = 0;
    forEachPlayoutPosition(3, 60, [&] {
        std::vector<Move> expected;
        for (const Move& m : generate()) {
            const bool promotion = m.kind == varno::KIND_PROMO_QUEEN || m.kind == varno::KIND_PROMO_ROOK ||
                                   m.kind == varno::KIND_PROMO_KNIGHT || m.kind == varno::KIND_PROMO_BISHOP;
            if (promotion ? m.kind == varno::KIND_PROMO_QUEEN
                          : m.captures && m.kind != varno::KIND_EN_PASSANT)
                expected.push_back(m);
        }
        std::vector<Move> got = generate(true);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].from, expected[i].from);
            ASSERT_EQ(got[i].to, expected[i].to);
            ASSERT_EQ(got[i].score, expected[i].score) << moveText(got[i]);
            const int kind = expected[i].kind == varno::KIND_PROMO_QUEEN ? 1 : 0;
            ASSERT_EQ(got[i].kind, kind);
            if (got[i].piece == varno::PAWN || got[i].piece == -varno::PAWN) {
                ASSERT_EQ(got[i].piece, expected[i].piece);
            }
            ++compared;
        }
    });
    EXPECT_GT(compared, 1000);
}

}  // namespace
