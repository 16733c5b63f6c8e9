// Chess960 in the position record: X-FEN and Shredder-FEN set-ups and the
// ones refused, castling made and taken back with the king or the rook
// already on its target, the rights a rook gives up, the rights a capture
// makes void, the castling field written back, and castling as text.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "movegen/movegen.h"
#include "position/settings.h"
#include "position_checks.h"
#include "test_support.h"

using namespace varno;
using varno_test::consistencyFault;
using varno_test::sq;

namespace {

// Chess960 for the test's lifetime; standard chess again afterwards.
struct Chess960Test : ::testing::Test {
    // The setting goes in before any set-up, because setupFromFen carries it over into
    // position.chess960 and reads the castling field by it.
    void SetUp() override {
        varno_test::initEngineOnce();
        settings.chess960 = 1;
    }
    // Chess960Off runs without this fixture and asserts that the setting is 0, so a 1 left behind
    // would fail it.
    void TearDown() override { settings.chess960 = 0; }
};

std::vector<Move> generated() {
    Move list[MAX_MOVES];
    Move* end = generateMoves(&position, list);
    return std::vector<Move>(list, end);
}

// The castling move of the wing, as generated (kind 0 if there is none).
Move castlingMove(int kind) {
    for (const Move& m : generated())
        if (m.kind == kind) return m;
    return Move{};
}

std::string castlingField() {
    char text[8];
    writeCastlingField(&position, text);
    return text;
}

// --- Set-up -----------------------------------------------------------------

struct FenCase {
    // Becomes part of the gtest test name, so it must be unique in its table and hold no spaces or
    // punctuation.
    const char* name;
    const char* fen;
    // One bit per right, in the order of rooks: 1 White queen side, 2 White king side, 4 Black
    // queen side, 8 Black king side. Qq gives 1 + 4 = 5, and HHKAa gives 1 + 2 + 4 = 7.
    int castling;
    // The rook squares of White queen side, White king side, Black queen
    // side, Black king side (read only where the right is held).
    const char* rooks[4];
    // A right whose rook is the outermost on its wing is written as K or Q, one with an inner rook
    // by its file letter. With rooks on a1, c1 and h1, rights to h1 and c1 come out as KC,
    // whichever form was read.
    const char* field;   // as written back: X-FEN
};

// In RepeatedLetters H, H and K all name the h1 rook. Naming one rook twice is accepted, unlike
// naming two rooks of one wing, which BAD_CASES expects to be refused.
const FenCase FEN_CASES[] = {
    {"XfenOutermostRooks", "rbbnknrq/pppppppp/8/8/8/8/PPPPPPPP/RBBNKNRQ w KQkq - 0 1", 15,
     {"a1", "g1", "a8", "g8"}, "KQkq"},
    {"ShredderSamePosition", "rbbnknrq/pppppppp/8/8/8/8/PPPPPPPP/RBBNKNRQ w GAga - 0 1", 15,
     {"a1", "g1", "a8", "g8"}, "KQkq"},
    {"XfenInnerRookByLetter", "r1r1k2r/8/8/8/8/8/8/R1R1K2R w KCkc - 0 1", 15,
     {"c1", "h1", "c8", "h8"}, "KCkc"},
    {"ShredderInnerRook", "r1r1k2r/8/8/8/8/8/8/R1R1K2R w HChc - 0 1", 15,
     {"c1", "h1", "c8", "h8"}, "KCkc"},
    {"QueenSideOuterRookByQ", "r1r1k2r/8/8/8/8/8/8/R1R1K2R w Qq - 0 1", 5,
     {"a1", nullptr, "a8", nullptr}, "Qq"},
    {"KingOnB1", "rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAha - 0 1", 15,
     {"a1", "h1", "a8", "h8"}, "KQkq"},
    {"OneSideOnly", "1r1rk3/8/8/8/8/8/8/1R1RK3 w D - 0 1", 1, {"d1", nullptr, nullptr, nullptr},
     "D"},
    {"RepeatedLetters", "rk5r/8/8/8/8/8/8/RK5R w HHKAa - 0 1", 7, {"a1", "h1", "a8", nullptr},
     "KQq"},
    {"NoRights", "rk5r/8/8/8/8/8/8/RK5R w - - 0 1", 0, {nullptr, nullptr, nullptr, nullptr}, "-"},
};

class Chess960Fen : public Chess960Test, public ::testing::WithParamInterface<FenCase> {};

TEST_P(Chess960Fen, ReadsRightsAndRookSquares) {
    const FenCase& c = GetParam();
    ASSERT_EQ(setupFromFen(c.fen), SETUP_OK) << c.fen;
    EXPECT_EQ(position.chess960, 1);
    EXPECT_EQ(position.castling, c.castling);
    for (int i = 0; i < CASTLING_RIGHTS; ++i) {
        if (c.rooks[i] != nullptr) {
            EXPECT_EQ(position.castlingRooks[i], sq(c.rooks[i])) << i;
        }
    }
    EXPECT_EQ(castlingField(), c.field);
    EXPECT_EQ(consistencyFault(), "");
}

INSTANTIATE_TEST_SUITE_P(Forms, Chess960Fen, ::testing::ValuesIn(FEN_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    const char* fen;
};

// The whole FEN is refused rather than the one right dropped. In OuterAndInnerOfOneWing K means
// the h1 rook and F the f1 rook, both on the king side of e1, while the record has one rook square
// per right.
const BadCase BAD_CASES[] = {
    {"FileWithoutRook", "rk5r/8/8/8/8/8/8/RK5R w HAhc - 0 1"},
    {"WingWithoutRook", "rk6/8/8/8/8/8/8/RK6 w K - 0 1"},
    {"BlackWingWithoutRook", "rk6/8/8/8/8/8/8/RK5R w Hk - 0 1"},
    {"BothRooksOnOneSide", "1k4rr/8/8/8/8/8/8/1K4RR w HG - 0 1"},
    {"OuterAndInnerOfOneWing", "4k3/8/8/8/8/8/8/R3KR1R w KF - 0 1"},
    {"KingOffTheBackRank", "4k3/8/8/8/8/8/4K3/R6R w HA - 0 1"},
    {"RookOfTheOtherColour", "rk5r/8/8/8/8/8/8/rK5R w A - 0 1"},
    {"KingsFileNamed", "rk5r/8/8/8/8/8/8/RK5R w B - 0 1"},
};

class Chess960BadFen : public Chess960Test, public ::testing::WithParamInterface<BadCase> {};

TEST_P(Chess960BadFen, IsRefused) {
    // The exact code is compared, so a FEN turned down for another reason does not pass.
    EXPECT_EQ(setupFromFen(GetParam().fen), SETUP_BAD_CASTLING) << GetParam().fen;
}

INSTANTIATE_TEST_SUITE_P(SetUps, Chess960BadFen, ::testing::ValuesIn(BAD_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain TEST without the fixture, so it has to start the engine itself. File letters give
// neither a right nor an error here: HAha with all four rooks in their corners sets up with
// castling 0.
TEST(Chess960Off, StandardChessIgnoresFileLettersAsBefore) {
    varno_test::initEngineOnce();
    ASSERT_EQ(settings.chess960, 0);
    ASSERT_EQ(setupFromFen("r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1"), SETUP_OK);
    EXPECT_EQ(position.chess960, 0);
    EXPECT_EQ(position.castling, 0);
    EXPECT_EQ(position.rookRightsKind, KIND_ROOK_RIGHTS);
    // A set-up refused in Chess960 is trimmed in standard chess.
    ASSERT_EQ(setupFromFen("4k3/8/8/8/8/8/4K3/R6R w KQ - 0 1"), SETUP_OK);
    EXPECT_EQ(position.castling, 0);
    ASSERT_EQ(setupFromFen(START_FEN), SETUP_OK);
    EXPECT_EQ(castlingField(), "KQkq");
}

// --- Make and unmake -----------------------------------------------------------

struct CastleCase {
    const char* name;
    const char* fen;
    int kind;
    const char* king;   // the king's square, the move's from
    const char* rook;   // the rook's square, the move's to
    std::vector<std::pair<const char*, int>> after;   // square, piece index
    int castling;       // after the move
};

// The king ends on the c or g file and the rook on d or f, wherever they started, so old and new
// squares can overlap. In KingAndRookTradeSquares the king goes f1 to g1 and the rook g1 to f1;
// clearing the rook's old square after placing the king would wipe the king. The side that castles
// loses both its bits: 15 - 3 = 12 for White, 15 - 12 = 3 for Black, and 5 - 1 = 4 in
// RookAlreadyOnD1.
std::vector<CastleCase> castleCases() {
    return {
        {"KingAlreadyOnG1", "r5kr/pppppppp/8/8/8/8/PPPPPPPP/R5KR w HAha - 0 1", KIND_CASTLE_KING, "g1", "h1",
         {{"g1", KING}, {"f1", ROOK}, {"h1", 0}}, 12},
        {"LongWayQueenSide", "r5kr/pppppppp/8/8/8/8/PPPPPPPP/R5KR w HAha - 0 1", KIND_CASTLE_QUEEN, "g1", "a1",
         {{"c1", KING}, {"d1", ROOK}, {"a1", 0}, {"g1", 0}, {"h1", ROOK}}, 12},
        {"KingAndRookTradeSquares", "1r3kr1/pppppppp/8/8/8/8/PPPPPPPP/1R3KR1 w GBgb - 0 1", KIND_CASTLE_KING,
         "f1", "g1", {{"g1", KING}, {"f1", ROOK}, {"b1", ROOK}}, 12},
        {"RookAlreadyOnD1", "1r1rk3/pppppppp/8/8/8/8/PPPPPPPP/1R1RK3 w Dd - 0 1", KIND_CASTLE_QUEEN, "e1", "d1",
         {{"c1", KING}, {"d1", ROOK}, {"e1", 0}, {"b1", ROOK}}, 4},
        {"KingFromB1OverFiveSquares", "rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAha - 0 1", KIND_CASTLE_KING, "b1",
         "h1", {{"g1", KING}, {"f1", ROOK}, {"b1", 0}, {"h1", 0}, {"a1", ROOK}}, 12},
        {"KingFromB1QueenSide", "rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAha - 0 1", KIND_CASTLE_QUEEN, "b1",
         "a1", {{"c1", KING}, {"d1", ROOK}, {"b1", 0}, {"a1", 0}}, 12},
        {"BlackKingAlreadyOnC8", "r1k4r/pppppppp/8/8/8/8/PPPPPPPP/R1K4R b HAha - 0 1", KIND_CASTLE_QUEEN, "c8",
         "a8", {{"c8", -KING}, {"d8", -ROOK}, {"a8", 0}, {"h8", -ROOK}}, 3},
        {"BlackRookOnF8KingSide", "1k3r2/pppppppp/8/8/8/8/PPPPPPPP/1K3R2 b Ff - 0 1", KIND_CASTLE_KING, "b8",
         "f8", {{"g8", -KING}, {"f8", -ROOK}, {"b8", 0}}, 2},
        {"StandardArrangement", "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1", KIND_CASTLE_KING, "e1",
         "h1", {{"g1", KING}, {"f1", ROOK}, {"e1", 0}, {"h1", 0}}, 12},
    };
}

class Chess960Castle : public Chess960Test, public ::testing::WithParamInterface<CastleCase> {};

TEST_P(Chess960Castle, MovesKingAndRookAndTakesThemBack) {
    const CastleCase& c = GetParam();
    ASSERT_EQ(setupFromFen(c.fen), SETUP_OK);
    // The to square of a castling move holds the mover's own rook. From 7 the clock must reach 8;
    // a make that took this for a capture would reset it to 0.
    position.halfmoveClock = 7;
    const Move move = castlingMove(c.kind);
    ASSERT_EQ(move.kind, c.kind) << "not generated";
    EXPECT_EQ(move.from, sq(c.king));
    EXPECT_EQ(move.to, sq(c.rook));
    EXPECT_EQ(std::abs(move.piece), KING);
    const varno_test::PositionSnapshot before = varno_test::takeSnapshot();
    // A copy, not a reference, since makeMove may change the list. The index is the signed piece
    // plus 6.
    const PieceList rooksBefore = position.pieceLists[position.sideToMove * ROOK + 6];

    makeMove(&position, move);
    for (const auto& [square, piece] : c.after) EXPECT_EQ(pieceAt(&position, sq(square)), piece) << square;
    EXPECT_EQ(position.castling, c.castling);
    EXPECT_EQ(position.halfmoveClock, 8);
    // makeMove does not flip sideToMove, so this asks about the king that has just castled.
    EXPECT_FALSE(kingAttacked(&position, position.sideToMove));
    EXPECT_EQ(consistencyFault(), "");

    unmakeMove(&position);
    EXPECT_EQ(varno_test::snapshotDifference(before, varno_test::takeSnapshot()), "");
    EXPECT_EQ(consistencyFault(), "");
    // The rooks keep their order in the list, as a plain move keeps it.
    const PieceList& rooksAfter = position.pieceLists[position.sideToMove * ROOK + 6];
    ASSERT_EQ(rooksAfter.count, rooksBefore.count);
    // Compared slot by slot: a rook taken out and added again at the end would give the same
    // squares in another order.
    for (int i = 0; i < rooksBefore.count; ++i) EXPECT_EQ(rooksAfter.squares[i], rooksBefore.squares[i]);
}

INSTANTIATE_TEST_SUITE_P(Cases, Chess960Castle, ::testing::ValuesIn(castleCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Rights ---------------------------------------------------------------------

Move findMove(const char* from, const char* to) {
    // Both squares must match, so castling is asked for as king square to rook square, such as b1
    // and h1. Of moves that share both squares, as promotions do, the first generated is returned.
    // A miss is a non-fatal failure and gives a zeroed Move.
    for (const Move& m : generated())
        if (m.from == sq(from) && m.to == sq(to)) return m;
    ADD_FAILURE() << "no move " << from << to;
    return Move{};
}

// Makes the move without taking it back and hands the turn over, which makeMove leaves to its
// caller.
void play(const char* from, const char* to) {
    makeMove(&position, findMove(from, to));
    position.sideToMove = -position.sideToMove;
}

struct RightsCase {
    const char* name;
    const char* fen;
    const char* from;
    const char* to;
    int castling;   // after the move
};

// Each right lost takes its bit away: 15 - 1 = 14 as the b1 rook leaves, 15 - 2 = 13 for g1, 15 -
// 8 = 7 for g8, 15 - 3 = 12 for a white king step. A rook without a right changes nothing.
const RightsCase RIGHTS_CASES[] = {
    {"QueenSideRookLeaves", "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", "b1", "b2", 14},
    {"KingSideRookLeaves", "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", "g1", "g5", 13},
    {"RookWithoutARightLeaves", "r1r1k2r/8/8/8/8/8/8/R1R1K2R w HChc - 0 1", "a1", "a2", 15},
    {"RookWithoutARightOnTheBackRank", "4k3/8/8/8/8/8/8/R3K1R1 w A - 0 1", "g1", "f1", 1},
    {"KingSteps", "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", "e1", "e2", 12},
    {"BlackRookLeaves", "1r2k1r1/8/8/8/8/8/8/1R2K1R1 b GBgb - 0 1", "g8", "h8", 7},
};

class Chess960Rights : public Chess960Test, public ::testing::WithParamInterface<RightsCase> {};

TEST_P(Chess960Rights, LostAsTheKingOrTheRookMoves) {
    const RightsCase& c = GetParam();
    ASSERT_EQ(setupFromFen(c.fen), SETUP_OK);
    const int before = position.castling;
    const Move move = findMove(c.from, c.to);
    if (std::abs(move.piece) == ROOK) {
        // The kind alone does not mean that a right is lost: a1a2 in RookWithoutARightLeaves must
        // have it too, and castling stays 15 there.
        EXPECT_EQ(move.kind, KIND_ROOK_RIGHTS_960);
    }
    makeMove(&position, move);
    EXPECT_EQ(position.castling, c.castling);
    EXPECT_EQ(consistencyFault(), "");
    unmakeMove(&position);
    EXPECT_EQ(position.castling, before);
    EXPECT_EQ(consistencyFault(), "");
}

INSTANTIATE_TEST_SUITE_P(Moves, Chess960Rights, ::testing::ValuesIn(RIGHTS_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A castling rook captured on its square: the game position drops its right
// at once, and inside the search, where the right lingers, another rook
// arriving on the square clears it, so it never castles in the captured
// rook's place.
TEST_F(Chess960Test, RightOfACapturedRookIsLost) {
    const char* fen = "4k3/R7/8/8/8/1n6/8/R3K3 b A - 0 1";
    ASSERT_EQ(setupFromFen(fen), SETUP_OK);
    play("b3", "a1");
    EXPECT_EQ(position.castling, 1);   // the search's view: lingering
    // White's a7 rook recaptures on the square the right names. Were the right kept, the king on
    // e1 and a rook on a1 would look fit to castle.
    play("a7", "a1");
    EXPECT_EQ(position.castling, 0);   // the arriving rook cleared it
    // Black's move only passes the turn, so that the list asked for next is White's.
    play("e8", "d8");
    EXPECT_EQ(castlingMove(KIND_CASTLE_QUEEN).kind, 0);

    ASSERT_EQ(setupFromFen(fen), SETUP_OK);
    play("b3", "a1");
    dropLostCastlingRights(&position);
    EXPECT_EQ(position.castling, 0);
    EXPECT_EQ(castlingField(), "-");
}

TEST_F(Chess960Test, DroppingRightsLeavesStandardChessAlone) {
    settings.chess960 = 0;
    ASSERT_EQ(setupFromFen("r3k2r/8/8/8/8/8/8/4K2R w KQkq - 0 1"), SETUP_OK);
    dropLostCastlingRights(&position);
    // 15 still includes bit 1, White's queen side, though a1 is empty.
    EXPECT_EQ(position.castling, 15);
}

// The keys after castling describe the board: king and rook walking back
// to where castling put them repeat that position.
TEST_F(Chess960Test, CastledPositionRepeats) {
    ASSERT_EQ(setupFromFen("rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAha - 0 1"), SETUP_OK);
    EXPECT_FALSE(repetitionAdd(&position));
    // Castling puts the king on g1 and the rook on f1. Then the black king goes b8, c8, b8 and the
    // white rook f1, e1, f1, so the fifth move brings back the board and the side to move reached
    // after the first.
    const char* moves[][2] = {{"b1", "h1"}, {"b8", "c8"}, {"f1", "e1"}, {"c8", "b8"}, {"e1", "f1"}};
    for (const auto& move : moves) {
        const KeySet before = position.keys;
        play(move[0], move[1]);
        EXPECT_NE(position.keys.hashKey, before.hashKey);
        EXPECT_EQ(consistencyFault(), "");
        // move is a reference into the table, so its address tells which row it is. The last row
        // is left to the check after the loop: adding one position twice would make the second
        // call report a repetition by itself.
        if (&move != &moves[4]) {
            EXPECT_FALSE(repetitionAdd(&position)) << move[0] << move[1];
        }
    }
    EXPECT_EQ(pieceAt(&position, sq("g1")), KING);
    EXPECT_EQ(pieceAt(&position, sq("f1")), ROOK);
    EXPECT_TRUE(repetitionAdd(&position));
}

// --- Move text --------------------------------------------------------------

TEST_F(Chess960Test, CastlingIsTheKingTakingItsRookInCoordinates) {
    ASSERT_EQ(setupFromFen("rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAha - 0 1"), SETUP_OK);
    char text[8];
    EXPECT_STREQ(moveToCoordinate(castlingMove(KIND_CASTLE_KING), text), "b1h1");
    EXPECT_STREQ(moveToCoordinate(castlingMove(KIND_CASTLE_QUEEN), text), "b1a1");
    // The engine's move line and the thinking texts are those of standard
    // chess.
    EXPECT_STREQ(moveLineText(&position, castlingMove(KIND_CASTLE_KING)), "O-O");
    EXPECT_STREQ(moveToText(castlingMove(KIND_CASTLE_QUEEN)), "0-0-0");
}

struct TypedCase {
    const char* text;
    int kind;   // of the move it selects; -1 for none
};

TEST_F(Chess960Test, TypedCastlingSelectsTheCastlingMove) {
    ASSERT_EQ(setupFromFen("rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAha - 0 1"), SETUP_OK);
    const std::vector<Move> list = generated();
    // Castling may be typed with the letter O or the digit zero; in coordinates it goes to the
    // rook's square. b1g1 names the square where the king lands, and that form selects nothing.
    const TypedCase cases[] = {
        {"O-O", KIND_CASTLE_KING}, {"0-0", KIND_CASTLE_KING}, {"o-o", KIND_CASTLE_KING},
        {"O-O-O", KIND_CASTLE_QUEEN}, {"b1h1", KIND_CASTLE_KING}, {"b1a1", KIND_CASTLE_QUEEN},
        // b1c1 is the king's own step, not castling; b1g1 is nothing.
        {"b1c1", KIND_KING_RIGHTS}, {"b1g1", -1},
    };
    for (const TypedCase& c : cases) {
        Move found{};
        const int ok = textToMove(c.text, &found, list.data(), list.data() + list.size());
        if (c.kind < 0) {
            EXPECT_EQ(ok, 0) << c.text;
        } else {
            EXPECT_EQ(ok, 1) << c.text;
            EXPECT_EQ(found.kind, c.kind) << c.text;
        }
    }
}

}  // namespace
