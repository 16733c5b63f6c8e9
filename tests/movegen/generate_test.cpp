// Full move generation: the fixed order, kinds, flags and scores.
#include <gtest/gtest.h>

#include <cmath>

#include "position/position.h"


#include "movegen_util.h"

using namespace movegen_test;

namespace {

std::string kindsText(const std::vector<Move>& list) {
    std::string out;
    for (const Move& m : list) {
        if (!out.empty()) out += ' ';
        out += std::to_string(m.kind);
    }
    return out;
}

struct OrderCase {
    const char* fen;
    const char* moves;
};

const OrderCase ORDER_CASES[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
     "g1h3 g1f3 b1c3 b1a3 h2h3 h2h4 g2g3 g2g4 f2f3 f2f4 e2e3 e2e4 d2d3 d2d4 c2c3 c2c4 "
     "b2b3 b2b4 a2a3 a2a4"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -",
     "g8f6 g8h6 b8a6 b8c6 h7h6 h7h5 g7g6 g7g5 f7f6 f7f5 e7e6 e7e5 d7d6 d7d5 c7c6 c7c5 "
     "b7b6 b7b5 a7a6 a7a5"},
    // Rooks, king, queen-side castling, king-side castling.
    {"4k3/8/8/8/8/8/8/R3K2R w KQ -",
     "h1h2 h1h3 h1h4 h1h5 h1h6 h1h7 h1h8 h1g1 h1f1 a1b1 a1c1 a1d1 a1a2 a1a3 a1a4 a1a5 "
     "a1a6 a1a7 a1a8 e1f1 e1e2 e1d1 e1f2 e1d2 e1c1 e1g1"},
    // c1 attacked: no queen-side castling; b1 attacked does not matter.
    {"2r1k3/8/8/8/8/8/8/R3K2R w KQ -",
     "h1h2 h1h3 h1h4 h1h5 h1h6 h1h7 h1h8 h1g1 h1f1 a1b1 a1c1 a1d1 a1a2 a1a3 a1a4 a1a5 "
     "a1a6 a1a7 a1a8 e1f1 e1e2 e1d1 e1f2 e1d2 e1g1"},
    {"1r2k3/8/8/8/8/8/8/R3K2R w KQ -",
     "h1h2 h1h3 h1h4 h1h5 h1h6 h1h7 h1h8 h1g1 h1f1 a1b1 a1c1 a1d1 a1a2 a1a3 a1a4 a1a5 "
     "a1a6 a1a7 a1a8 e1f1 e1e2 e1d1 e1f2 e1d2 e1c1 e1g1"},
    // The right is held but a black knight stands on h1: no castling.
    {"4k3/8/8/8/8/8/8/4K2n w K -", "e1f1 e1e2 e1d1 e1f2 e1d2"},
    // Black castles on both wings, queen side first.
    {"r3k2r/8/8/8/8/8/8/4K3 b kq -",
     "h8g8 h8f8 h8h7 h8h6 h8h5 h8h4 h8h3 h8h2 h8h1 a8b8 a8c8 a8d8 a8a7 a8a6 a8a5 a8a4 "
     "a8a3 a8a2 a8a1 e8f8 e8d8 e8e7 e8d7 e8f7 e8c8 e8g8"},
    // Capture-promotions before the push-promotion, queen rook knight bishop.
    {"r1r1k3/1P6/8/8/8/8/8/4K3 w - -",
     "e1f1 e1e2 e1d1 e1f2 e1d2 b7c8q b7c8r b7c8n b7c8b b7a8q b7a8r b7a8n b7a8b b7b8q "
     "b7b8r b7b8n b7b8b"},
    {"4k3/8/8/8/8/8/1p6/R1R1K3 b - -",
     "e8f8 e8d8 e8e7 e8d7 e8f7 b2a1q b2a1r b2a1n b2a1b b2c1q b2c1r b2c1n b2c1b b2b1q "
     "b2b1r b2b1n b2b1b"},
    // En passant after the push, both colours; the pawn list runs backwards.
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e1f1 e1e2 e1d1 e1f2 e1d2 e5e6 e5d6"},
    {"4k3/8/8/8/3pP3/8/8/4K3 b - e3", "e8f8 e8d8 e8e7 e8d7 e8f7 d4d3 d4e3"},
    // Knights in the generator's own direction order.
    {"4k3/8/8/8/3N4/8/8/4K3 w - -",
     "d4e6 d4c6 d4c2 d4e2 d4f5 d4b5 d4b3 d4f3 e1f1 e1e2 e1d1 e1f2 e1d2"},
    // Bishop and queen directions; a capture ends the ray.
    {"4k3/8/8/8/8/8/1p6/B3K2Q w - -",
     "a1b2 h1h2 h1h3 h1h4 h1h5 h1h6 h1h7 h1h8 h1g1 h1f1 h1g2 h1f3 h1e4 h1d5 h1c6 h1b7 "
     "h1a8 e1f1 e1e2 e1d1 e1f2 e1d2"},
};

class OrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(OrderTest, FixedGenerationOrder) {
    setup(GetParam().fen);
    EXPECT_EQ(generatedText(), GetParam().moves) << GetParam().fen;
}

INSTANTIATE_TEST_SUITE_P(Examples, OrderTest, ::testing::ValuesIn(ORDER_CASES));

TEST(Generate, KindsAndCaptureFlags) {
    setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    EXPECT_EQ(kindsText(generate()), "0 0 0 0 0 9 0 9 0 9 0 9 0 9 0 9 0 9 0 9");
    setup("4k3/8/8/8/8/8/8/R3K2R w KQ -");
    EXPECT_EQ(kindsText(generate()),
              "8 8 8 8 8 8 8 8 8 8 8 8 8 8 8 8 8 8 8 10 10 10 10 10 6 7");
    // Rights only on the other wing still make every rook move kind 8; with
    // none at all the rooks and the king move with kind 0.
    setup("4k3/8/8/8/8/8/8/R3K2R w K -");
    for (const Move& m : generate())
        if (m.piece == varno::ROOK) {
            EXPECT_EQ(m.kind, 8);
        }
    setup("r3k2r/8/8/8/8/8/8/R3K2R w kq -");
    for (const Move& m : generate()) EXPECT_EQ(m.kind, 0) << moveText(m);
    setup("r1r1k3/1P6/8/8/8/8/8/4K3 w - -");
    for (const Move& m : generate()) {
        EXPECT_EQ(m.captures, m.to != sq("b8") && m.piece == varno::PAWN) << moveText(m);
        if (m.piece == varno::PAWN) {
            EXPECT_EQ(m.from, sq("b7"));
        }
    }
    setup("4k3/8/8/3pP3/8/8/8/4K3 w - d6");
    std::vector<Move> list = generate();
    ASSERT_EQ(moveText(list.back()), "e5d6");
    EXPECT_EQ(list.back().kind, varno::KIND_EN_PASSANT);
    EXPECT_EQ(list.back().captures, 1);
    EXPECT_EQ(list.back().piece, varno::PAWN);
}

TEST(Generate, NoEnPassantOntoOwnPawn) {
    // After a null move epSquare may still name a pawn of the side to move.
    setup("4k3/8/8/8/3PP3/8/8/4K3 w - -");
    pos()->epSquare = sq("d4");
    EXPECT_EQ(generatedText(), "e1f1 e1e2 e1d1 e1f2 e1d2 e4e5 d4d5");
    setup("4k3/8/8/3pp3/8/8/8/4K3 b - -");
    pos()->epSquare = sq("d5");
    EXPECT_EQ(generatedText(), "e8f8 e8d8 e8e7 e8d7 e8f7 e5e4 d5d4");
}

TEST(Generate, PseudoLegalMovesIncluded) {
    // The bishop on e2 is pinned and the king may step into the rook's file.
    setup("3rr1k1/8/8/8/8/8/4B3/4K3 w - -");
    std::string text = generatedText();
    EXPECT_NE(text.find("e2d3"), std::string::npos);
    EXPECT_NE(text.find("e1d1"), std::string::npos);
}

// Scores: S minus the mover's from-entry plus its to-entry minus the victim's,
// formed in double precision and rounded once.
float expectedScore(double s, int mover, int from, int arrives, int to, int victim, int victimSq) {
    double v = s - pstAt(mover, from) + pstAt(arrives, to);
    if (victim != 0) v -= pstAt(victim, victimSq);
    return static_cast<float>(v);
}

const Move* findMove(const std::vector<Move>& list, const char* text) {
    for (const Move& m : list)
        if (moveText(m) == text) return &m;
    return nullptr;
}

TEST(Generate, ScoresOfEveryMoveKind) {
    const float s = 0.3125f;
    struct ScoreCase {
        const char* fen;
        const char* move;
        int mover, arrives, victim;
        const char* victimSquare;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/R3K2n w Q -", "a1a5", 1, 1, 0, "a5"},
        {"4k3/8/8/n7/8/8/8/R3K3 w Q -", "a1a5", 1, 1, -4, "a5"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", 5, 5, -5, "d5"},
        {"4k3/8/8/8/3pP3/8/8/4K3 b - e3", "d4e3", -5, -5, 5, "e4"},
        {"r1r1k3/1P6/8/8/8/8/8/4K3 w - -", "b7a8n", 5, 4, -1, "a8"},
        {"r1r1k3/1P6/8/8/8/8/8/4K3 w - -", "b7b8q", 5, 3, 0, "b8"},
        {"4k3/8/8/8/8/8/1p6/R1R1K3 b - -", "b2c1r", -5, -1, 1, "c1"},
        {"4k3/8/8/8/8/8/8/4K3 w - -", "e1d2", 6, 6, 0, "d2"},
        {"4k3/8/8/8/8/8/4P3/4K3 w - -", "e2e4", 5, 5, 0, "e4"},
    };
    for (const ScoreCase& c : cases) {
        setup(c.fen, s);
        fillPst(7);
        std::vector<Move> list = generate();
        const Move* m = findMove(list, c.move);
        ASSERT_NE(m, nullptr) << c.fen << " " << c.move;
        EXPECT_EQ(m->score, expectedScore(s, c.mover, m->from, c.arrives, m->to, c.victim,
                                          sq(c.victimSquare)))
            << c.fen << " " << c.move;
    }
}

TEST(Generate, CastlingScores) {
    const float s = -1.5f;
    setup("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", s);
    fillPst(11);
    std::vector<Move> white = generate();
    double q = static_cast<double>(s) - pstAt(6, sq("e1")) + pstAt(6, sq("c1")) +
               pstAt(1, sq("d1")) - pstAt(1, sq("a1"));
    double k = static_cast<double>(s) - pstAt(6, sq("e1")) + pstAt(6, sq("g1")) +
               pstAt(1, sq("f1")) - pstAt(1, sq("h1"));
    ASSERT_NE(findMove(white, "e1c1"), nullptr);
    EXPECT_EQ(findMove(white, "e1c1")->score, static_cast<float>(q));
    EXPECT_EQ(findMove(white, "e1g1")->score, static_cast<float>(k));
    EXPECT_EQ(findMove(white, "e1g1")->piece, 6);
    pos()->sideToMove = -1;
    std::vector<Move> black = generate();
    q = static_cast<double>(s) - pstAt(-6, sq("e8")) + pstAt(-6, sq("c8")) +
        pstAt(-1, sq("d8")) - pstAt(-1, sq("a8"));
    k = static_cast<double>(s) - pstAt(-6, sq("e8")) + pstAt(-6, sq("g8")) +
        pstAt(-1, sq("f8")) - pstAt(-1, sq("h8"));
    EXPECT_EQ(findMove(black, "e8c8")->score, static_cast<float>(q));
    EXPECT_EQ(findMove(black, "e8g8")->score, static_cast<float>(k));
    EXPECT_EQ(findMove(black, "e8g8")->piece, -6);
}

// Rounding once matters: step-by-step float arithmetic gives other results.
TEST(Generate, ScoreIsRoundedOnce) {
    struct { float fromEntry, toEntry, expected; } cases[] = {
        {1e-8f, 6e-8f, 1.0f},                          // float steps: 1 + 1 ulp
        {3e-8f, 9e-8f, std::nextafter(1.0f, 2.0f)},    // float steps: 1
    };
    for (const auto& c : cases) {
        setup("4k3/8/8/8/8/8/8/R3K3 w - -", 1.0f);
        pos()->pst[varno::ROOK + 6][0] = c.fromEntry;   // a1
        pos()->pst[varno::ROOK + 6][1] = c.toEntry;     // b1
        std::vector<Move> list = generate();
        const Move* m = findMove(list, "a1b1");
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->score, c.expected);
    }
}

}  // namespace
