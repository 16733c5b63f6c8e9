// Chess960 through the real binary, in both protocols: set-ups in X-FEN and
// Shredder-FEN, castling of both colours on both wings with the king or the
// rook already on its target square, typed as O-O or as the king taking its
// rook, rights lost by a rook capture, castling and set-ups refused, the
// engine's own castling announced ("move O-O-O" in xboard, "bestmove b1a1"
// in UCI), and the mode's start and end.
//
// The position after a move is checked by its perft count, counted by
// Stockfish 15.1 for the position the move should give.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "test_support.h"

using namespace varno_test;

namespace {

const std::string START = std::string(BANNER) + "\n";
const std::string CHESS960 = "variant fischerandom\n";

// The engine's reply to the lines, without the banner and with the time and
// rate of each perft line left out.
std::string xboardReply(const std::string& input) {
    int status = -1;
    std::string output = runEngine(input, "", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output.substr(0, START.size()), START);
    static const std::regex timing("(perft \\d+: \\d+ nodes), [0-9.]+ s, [0-9.]+ M nodes/s");
    return std::regex_replace(output.substr(START.size()), timing, "$1");
}

struct XboardCase {
    const char* name;
    std::string input;
    std::string reply;
};

void PrintTo(const XboardCase& c, std::ostream* os) { *os << c.name; }

const std::string FORCE = "\n\n\n\nforce mode on\n\n";

const XboardCase XBOARD_CASES[] = {
    // Stockfish: r5kr/pppppppp/8/8/8/8/PPPPPPPP/R4RK1 b kq - 1 1, perft 3 14106.
    {"XfenKingAlreadyOnItsTargetCastles",
     CHESS960 + "setboard r5kr/pppppppp/8/8/8/8/PPPPPPPP/R5KR w KQkq - 0 1\nforce\nO-O\nperft 3\n",
     FORCE + "\n\nperft 3: 14106 nodes\n"},
    // rk5r/pppppppp/8/8/8/8/PPPPPPPP/R4RK1 b kq - 1 1: 14081.
    {"ShredderKingTakesRookOverFiveSquares",
     CHESS960 + "setboard rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAha - 0 1\nforce\nb1h1\nperft 3\n",
     FORCE + "\n\nperft 3: 14081 nodes\n"},
    // The inner rook by its letter, already on d1: 1r1rk3/.../1RKR4 b d - 1 1: 9162.
    {"RookAlreadyOnItsTargetCastlesQueenSide",
     CHESS960 + "setboard 1r1rk3/pppppppp/8/8/8/8/PPPPPPPP/1R1RK3 w Dd - 0 1\nforce\nO-O-O\nperft 3\n",
     FORCE + "\n\nperft 3: 9162 nodes\n"},
    // 1r3rk1/pppppppp/8/8/8/8/PPPPPPPP/1R3KR1 w KQ - 1 2: 13542.
    {"BlackKingAndRookTradeSquares",
     CHESS960 + "setboard 1r3kr1/pppppppp/8/8/8/8/PPPPPPPP/1R3KR1 b GBgb - 0 1\nforce\nO-O\nperft 3\n",
     FORCE + "\n\nperft 3: 13542 nodes\n"},
    // 2kr3r/pppppppp/8/8/8/8/PPPPPPPP/R1K4R w KQ - 1 2: 13944.
    {"BlackKingAlreadyOnC8CastlesQueenSide",
     CHESS960 + "setboard r1k4r/pppppppp/8/8/8/8/PPPPPPPP/R1K4R b HAha - 0 1\nforce\n0-0-0\nperft 3\n",
     FORCE + "\n\nperft 3: 13944 nodes\n"},
    // The standard arrangement in Chess960: e1h1 castles, e1g1 is no move.
    // r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R4RK1 b kq - 1 1: 15206.
    {"StandardArrangementCastlesAsKingTakesRook",
     CHESS960 + "setboard r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1\nforce\ne1g1\ne1h1\n"
                "perft 3\n",
     FORCE + "\n\nillegal move: e1g1\n\n\nperft 3: 15206 nodes\n"},
    // The queen-side rook is taken on a1 and the other rook takes its
    // square: that rook has no right.
    {"RightLostByARookCapture",
     CHESS960 + "setboard 4k3/R7/8/8/8/1n6/8/R3K3 b A - 0 1\nforce\nb3a1\na7a1\ne8d8\nO-O-O\n",
     FORCE + "\n\n\n\n\nillegal move: O-O-O\n"},
    // The black rook on e8 sees e1: no king-side castling, in either text.
    // After O-O-O, rk2r3/pppp1ppp/8/8/8/8/PPPP1PPP/2KR3R b - - 1 1: 14390.
    {"CastlingAcrossAnAttackedSquareRefused",
     CHESS960 + "setboard rk2r3/pppp1ppp/8/8/8/8/PPPP1PPP/RK5R w HA - 0 1\nforce\nO-O\nb1h1\n"
                "O-O-O\nperft 3\n",
     FORCE + "\n\nillegal move: O-O\n\n\nillegal move: b1h1\n\n\nperft 3: 14390 nodes\n"},
    // The rook on b1 shields c1 from the queen; castling would take it off
    // the line.  After O-O, 4k3/8/8/8/8/8/8/qR3RK1 b - - 1 1: 7060.
    {"CastlingOntoASquareTheRookUncoversRefused",
     CHESS960 + "setboard 4k3/8/8/8/8/8/8/qRK4R w HB - 0 1\nforce\nO-O-O\nc1b1\nO-O\nperft 3\n",
     FORCE + "\n\nillegal move: O-O-O\n\n\nillegal move: c1b1\n\n\nperft 3: 7060 nodes\n"},
    // A right on a file without a rook, two rooks on one side of the king,
    // a king off its back rank, a wing without a rook: each refused, and a
    // new game instead.
    {"BadSetUpsRefused",
     CHESS960 + "setboard rk5r/8/8/8/8/8/8/RK5R w HAhc - 0 1\n"
                "setboard 1k4rr/8/8/8/8/8/8/1K4RR w HG - 0 1\n"
                "setboard 4k3/8/8/8/8/8/4K3/R6R w HA - 0 1\nsetboard rk6/8/8/8/8/8/8/RK6 w K - 0 1\n"
                "perft 1\n",
     "\n\ntellusererror Illegal position\n\ntellusererror Illegal position\n"
     "\ntellusererror Illegal position\n\ntellusererror Illegal position\n\nperft 1: 20 nodes\n"},
    // Chess960 castling counted: rk5r/.../RK5R w HAha: 13518; with the
    // mode ended by "new" or "variant normal" the letters mean nothing,
    // as in every standard set-up: the count without castling, 10566.
    {"ShredderSetUpInChess960", CHESS960 + "setboard rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAha - 0 1\n"
                                           "perft 3\n",
     "\n\n\nperft 3: 13518 nodes\n"},
    {"NewEndsChess960", CHESS960 + "new\nsetboard rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAha - 0 1\n"
                                   "perft 3\n",
     "\n\n\n\nperft 3: 10566 nodes\n"},
    {"VariantNormalEndsChess960",
     CHESS960 + "variant normal\nsetboard rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAha - 0 1\nperft 3\n",
     "\n\n\n\nperft 3: 10566 nodes\n"},
    {"OtherVariantsStillUnsupported", "variant normal\nvariant crazyhouse\nperft 1\n",
     "\n\nError: (unsupported variant)\n\n\nperft 1: 20 nodes\n"},
};

class Chess960Xboard : public ::testing::TestWithParam<XboardCase> {};

TEST_P(Chess960Xboard, RepliesExactly) {
    EXPECT_EQ(xboardReply(GetParam().input), GetParam().reply);
}

INSTANTIATE_TEST_SUITE_P(Cases, Chess960Xboard, ::testing::ValuesIn(XBOARD_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The engine's own castling, where it mates: announced with the letter O.
struct MateCase {
    const char* name;
    const char* setup;
    const char* line;
};

TEST(Chess960Xboard, EngineAnnouncesCastlingWithTheLetterO) {
    const MateCase cases[] = {
        {"White queen side, the king from b1 to c1", "2rkr3/2p1p3/8/8/8/8/8/RK6 w A - 0 1",
         "\nmove O-O-O\n"},
        {"Black king side, the king already on g8", "6kr/8/8/8/8/8/4P1P1/4RKR1 b k - 0 1",
         "\nmove O-O\n"},
    };
    for (const MateCase& c : cases) {
        EngineProcess engine;
        ASSERT_TRUE(startEngine(&engine));
        sendText(&engine, CHESS960 + "setboard " + c.setup + "\nsd 2\ngo\n");
        EXPECT_TRUE(waitForOutput(&engine, c.line, 60)) << c.name << "\n" << engine.output;
        EXPECT_EQ(finishEngine(&engine), 0);
    }
}

// --- UCI ----------------------------------------------------------------------

void startUci(EngineProcess* engine) {
    ASSERT_TRUE(startEngine(engine));
    sendText(engine, "uci\n");
    ASSERT_TRUE(waitForOutput(engine, "uciok\n"));
}

// The output of the lines up to "readyok".
std::string exchange(EngineProcess* engine, const std::string& text) {
    const size_t from = engine->output.size();
    sendText(engine, text + "isready\n");
    const size_t at = waitForOutputFrom(engine, "readyok\n", from, 20);
    EXPECT_NE(at, std::string::npos) << engine->output;
    return at == std::string::npos ? "" : engine->output.substr(from, at - from);
}

// The bestmove line of a search of the lines.
std::string bestmoveOf(EngineProcess* engine, const std::string& text) {
    const size_t from = engine->output.size();
    sendText(engine, text);
    const size_t at = waitForOutputFrom(engine, "bestmove ", from, 60);
    if (at == std::string::npos) return "no bestmove: " + engine->output.substr(from);
    const size_t end = waitForOutputFrom(engine, "\n", at, 20);
    return engine->output.substr(at, end - at);
}

TEST(Chess960Uci, CastlingIsTheKingTakingItsRook) {
    EngineProcess engine;
    startUci(&engine);
    EXPECT_EQ(exchange(&engine, "setoption name UCI_Chess960 value true\n"), "");
    // Mates by castling: the king from b1 to c1, and from the standard
    // arrangement; the principal variation says it the same way.
    EXPECT_EQ(bestmoveOf(&engine, "position fen 2rkr3/2p1p3/8/8/8/8/8/RK6 w A - 0 1\ngo depth 2\n"),
              "bestmove b1a1");
    EXPECT_NE(engine.output.find(" pv b1a1\n"), std::string::npos) << engine.output;
    EXPECT_EQ(bestmoveOf(&engine, "position fen 2rkr3/2p1p3/8/8/8/8/8/R3K3 w Q - 0 1\ngo depth 2\n"),
              "bestmove e1a1");
    EXPECT_EQ(bestmoveOf(&engine, "position fen 6kr/8/8/8/8/8/4P1P1/4RKR1 b h - 0 1\ngo depth 2\n"),
              "bestmove g8h8");
    // The moves of a GUI: castling as e1h1; e1g1 is no move of Chess960.
    const std::string opening = "position startpos moves g1f3 g8f6 g2g3 g7g6 f1g2 f8g7 ";
    EXPECT_EQ(exchange(&engine, opening + "e1h1 e8h8 f1e1\n"), "");
    EXPECT_EQ(exchange(&engine, opening + "e1g1\n"),
              "info string position: illegal move e1g1, the position is the one before it\n");
    EXPECT_EQ(exchange(&engine, "position fen rk6/8/8/8/8/8/8/RK6 w K - 0 1\n"),
              "info string position: bad FEN rk6/8/8/8/8/8/8/RK6 w K - 0 1 (a Chess960 castling "
              "right without its rook, or with the king off its back rank or not between its "
              "castling rooks)\n");
    // Standard chess again: e1c1 and e1g1, and e1h1 is no move.
    EXPECT_EQ(exchange(&engine, "setoption name UCI_Chess960 value false\n"), "");
    EXPECT_EQ(bestmoveOf(&engine, "position fen 2rkr3/2p1p3/8/8/8/8/8/R3K3 w Q - 0 1\ngo depth 2\n"),
              "bestmove e1c1");
    EXPECT_EQ(exchange(&engine, opening + "e1h1\n"),
              "info string position: illegal move e1h1, the position is the one before it\n");
    EXPECT_EQ(exchange(&engine, opening + "e1g1 e8g8 f1e1\n"), "");
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// The same moves after the option changes are a game of the other kind:
// the position is set up afresh, not continued.
TEST(Chess960Uci, TheOptionTakesEffectAtTheNextPosition) {
    EngineProcess engine;
    startUci(&engine);
    const std::string line = "position fen rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAha - 0 1 moves b1h1\n";
    EXPECT_EQ(exchange(&engine, line),
              "info string position: illegal move b1h1, the position is the one before it\n");
    EXPECT_EQ(exchange(&engine, "setoption name UCI_Chess960 value true\n" + line), "");
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

}  // namespace
