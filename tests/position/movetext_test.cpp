// Move text: the engine's long algebraic notation, coordinate notation,
// and reading typed moves against the generated list.
#include <gtest/gtest.h>

#include "position_checks.h"
#include "position/position.h"
#include "search/newgame.h"
#include "test_support.h"

using namespace varno;
using varno_test::makeMoveRecord;
using varno_test::sq;

// The moves are written by hand and no position is set up, so the text must come from the move
// record alone: the x from captures, the plus sign from checks. Black's pieces get capital letters
// as well, pawns get no letter, and castling drops the check sign even when checks is set.
TEST(MoveText, LongAlgebraic) {
    struct Case { Move move; const char* text; };
    const Case cases[] = {
        {makeMoveRecord(4, KIND_NORMAL, sq("g1"), sq("f3")), "Ng1-f3"},
        {makeMoveRecord(5, KIND_DOUBLE_STEP, sq("e2"), sq("e4")), "e2-e4"},
        {makeMoveRecord(5, KIND_NORMAL, sq("e4"), sq("d5"), true), "e4xd5"},
        {makeMoveRecord(5, KIND_PROMO_QUEEN, sq("e7"), sq("e8")), "e7-e8Q"},
        {makeMoveRecord(3, KIND_NORMAL, sq("d1"), sq("h5"), true, true), "Qd1xh5+"},
        {makeMoveRecord(5, KIND_PROMO_QUEEN, sq("e7"), sq("d8"), true, true), "e7xd8Q+"},
        {makeMoveRecord(-5, KIND_PROMO_KNIGHT, sq("b2"), sq("a1"), true), "b2xa1N"},
        {makeMoveRecord(-5, KIND_PROMO_BISHOP, sq("b2"), sq("b1")), "b2-b1B"},
        {makeMoveRecord(5, KIND_PROMO_ROOK, sq("h7"), sq("h8")), "h7-h8R"},
        {makeMoveRecord(-1, KIND_ROOK_RIGHTS, sq("a8"), sq("a1"), true), "Ra8xa1"},
        {makeMoveRecord(-2, KIND_NORMAL, sq("c8"), sq("g4")), "Bc8-g4"},
        {makeMoveRecord(-6, KIND_KING_RIGHTS, sq("e8"), sq("f7")), "Ke8-f7"},
        {makeMoveRecord(5, KIND_EN_PASSANT, sq("e5"), sq("d6"), true), "e5xd6"},
        {makeMoveRecord(6, KIND_CASTLE_KING, sq("e1"), sq("g1"), false, true), "0-0"},
        {makeMoveRecord(-6, KIND_CASTLE_QUEEN, sq("e8"), sq("c8")), "0-0-0"},
    };
    for (const Case& c : cases) EXPECT_STREQ(moveToText(c.move), c.text);
}

// Captures and checks leave no mark in this notation, the promotion letter is lower case, and
// castling is written as the king's own two squares.
TEST(MoveText, Coordinates) {
    struct Case { Move move; const char* text; };
    const Case cases[] = {
        {makeMoveRecord(5, KIND_DOUBLE_STEP, sq("e2"), sq("e4")), "e2e4"},
        {makeMoveRecord(5, KIND_PROMO_QUEEN, sq("e7"), sq("e8")), "e7e8q"},
        {makeMoveRecord(-5, KIND_PROMO_KNIGHT, sq("b2"), sq("a1"), true), "b2a1n"},
        {makeMoveRecord(5, KIND_PROMO_BISHOP, sq("b7"), sq("c8"), true), "b7c8b"},
        {makeMoveRecord(5, KIND_PROMO_ROOK, sq("h7"), sq("h8")), "h7h8r"},
        {makeMoveRecord(6, KIND_CASTLE_KING, sq("e1"), sq("g1")), "e1g1"},
        {makeMoveRecord(-6, KIND_CASTLE_QUEEN, sq("e8"), sq("c8")), "e8c8"},
        {makeMoveRecord(4, KIND_NORMAL, sq("a1"), sq("h8")), "a1h8"},
    };
    // The longest text here is five characters, as in e7e8q, plus the terminating zero.
    char buf[8];
    for (const Case& c : cases) {
        EXPECT_STREQ(moveToCoordinate(c.move, buf), c.text);
        // The function hands back the caller's buffer, which lets it be used directly inside an
        // expression or a failure message.
        EXPECT_EQ(moveToCoordinate(c.move, buf), buf);
    }
}

// Each text is matched against the generated moves of its position; the
// expected answer is in coordinate notation, "" for no match.
TEST(MoveText, TypedMoves) {
    struct Case { const char* fen; const char* text; const char* expected; };
    const char* start = START_FEN;
    // Both knights reach d2, so Nd2 alone matches two moves and is refused. A file or rank letter
    // settles it: Nbd2 and N1d2 mean the knight on b1. Only the f3 knight reaches g5, so Ng5 needs
    // no help.
    const char* knights = "4k3/8/8/8/8/5N2/8/1N2K3 w - -";
    const char* castle = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -";
    // A promotion needs its letter: b8 or bc8 without one fits several promotion moves and gives
    // no match. The letter may be in either case and may follow an equals sign.
    const char* promo = "2r1k3/1P6/8/8/8/8/8/4K3 w - -";
    // The pawn on b4 and the bishop on e3 can both take on c5. A lower-case b is read as the file
    // first, so bc5 is the pawn's capture, while Bc5 is the bishop's.
    const char* bpawn = "4k3/8/8/2p5/1P6/4B3/8/4K3 w - -";
    // With c5 empty the pawn cannot capture, so bc5 falls back to the bishop. Together with the
    // position above, this fixes the order of the two readings.
    const char* bempty = "4k3/8/8/8/1P6/4B3/8/4K3 w - -";
    const Case cases[] = {
        {start, "e2e4", "e2e4"}, {start, "e4", "e2e4"}, {start, "e2-e4", "e2e4"},
        {start, "E2E4", ""},
        {start, "Nf3", "g1f3"}, {start, "Ng1f3", "g1f3"}, {start, "Ng1-f3", "g1f3"},
        {start, "g1f3", "g1f3"}, {start, "N1f3", "g1f3"}, {start, "Nh3", "g1h3"},
        {start, "f3", "f2f3"}, {start, "nf3", "g1f3"}, {start, "Nf3+", "g1f3"},
        {start, "Nc3!?", "b1c3"},
        {start, "e5", ""}, {start, "Ke2", ""}, {start, "Pe4", ""}, {start, "x", ""},
        {start, "", ""}, {start, "e", ""}, {start, "Ng1xf3", "g1f3"},
        {start, "Ng1-f3+!", "g1f3"}, {start, "Nbg1f3", ""},   // six meaningful characters
        {start, "O-O", ""}, {start, "1f3", "g1f3"},
        {knights, "Nd2", ""}, {knights, "Nbd2", "b1d2"}, {knights, "Nfd2", "f3d2"},
        {knights, "N1d2", "b1d2"}, {knights, "N3d2", "f3d2"}, {knights, "Ng5", "f3g5"},
        {castle, "O-O", "e1g1"}, {castle, "0-0", "e1g1"}, {castle, "o-o", "e1g1"},
        {castle, "O-O-O", "e1c1"}, {castle, "0-0-0", "e1c1"}, {castle, "o-o-o", "e1c1"},
        {castle, "O-0", ""}, {castle, "0-O-0", ""}, {castle, "e1g1", "e1g1"}, {castle, "Kg1", "e1g1"},
        {castle, "Kc1", "e1c1"}, {castle, "OOOO", ""},
        {promo, "bxc8Q", "b7c8q"}, {promo, "bc8Q", "b7c8q"}, {promo, "b8", ""},
        {promo, "b8N", "b7b8n"}, {promo, "b8=N", "b7b8n"}, {promo, "b8q", "b7b8q"},
        {promo, "b8b", "b7b8b"}, {promo, "b8B", "b7b8b"}, {promo, "b7b8r", "b7b8r"},
        {promo, "bc8", ""}, {promo, "b7c8", ""}, {promo, "bxc8=R+", "b7c8r"},
        {bpawn, "bc5", "b4c5"}, {bpawn, "bxc5", "b4c5"}, {bpawn, "Bc5", "e3c5"},
        {bpawn, "Bxc5", "e3c5"}, {bpawn, "b5", "b4b5"},
        {bempty, "bc5", "e3c5"}, {bempty, "Bc5", "e3c5"}, {bempty, "bd4", "e3d4"},
        {bempty, "b4b5", "b4b5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " | " + c.text);
        // The set-up also leaves the generated moves of the position between rootMoves and
        // rootMovesEnd, which is the list the text is matched against.
        varno_test::setupFen(c.fen);
        // Zeroed so that the failure message below has a defined move to print when nothing was
        // matched.
        Move found{};
        int result = textToMove(c.text, &found, rootMoves, rootMovesEnd);
        char buf[8];
        // An empty expected text stands both for no matching move and for an ambiguous text;
        // either way the function must return 0.
        if (c.expected[0] == 0) {
            EXPECT_EQ(result, 0) << moveToCoordinate(found, buf);
        } else {
            // This must be an ASSERT, because found is meaningful only after a successful match.
            ASSERT_EQ(result, 1);
            EXPECT_STREQ(moveToCoordinate(found, buf), c.expected);
        }
    }
}

// Two null pointers form an empty range. The castling text is tried as well as an ordinary move,
// so both kinds of text are shown to cope with it.
TEST(MoveText, EmptyListMatchesNothing) {
    Move found{};
    EXPECT_EQ(textToMove("e2e4", &found, nullptr, nullptr), 0);
    EXPECT_EQ(textToMove("O-O", &found, nullptr, nullptr), 0);
}

// A word is move text when it reduces (as textToMove reduces it) to a
// castling form or to a text ending in a square, a promotion letter after
// it allowed; its length does not matter.
TEST(MoveText, WordsThatReadAsMoves) {
    // No position is consulted, so a word passes on its form alone: h1b is accepted although no
    // pawn promotes to a bishop like that for White. Signs such as the dash and plus are dropped
    // before the ending is judged, which is why zz-zz-e2e4-e5 passes.
    for (const char* word : {"e4", "e2e4", "Ng1-f3", "Ng1-f3+?!", "exd5", "e7e8q", "e8Q", "e8=Q+", "h1b", "O-O",
                             "o-o-o", "0-0", "000", "a1", "h8", "b1xc3", "Qh4xe1#", "zz-zz-e2e4-e5"})
        EXPECT_TRUE(looksLikeMoveText(word)) << word;
    // Near misses show the limits: e9, e0 and i4 name no square, k is not a promotion letter,
    // capital files are not read as files, and a castling form may not mix the letter O with the
    // digit 0 or have four signs.
    for (const char* word : {"", "e", "x", "ponder", "off", "depth", "1", "stat", "move", "uci", "isready", "foo",
                             "E2E4", "e9", "i4", "e0", "e4k", "e4bb", "O-0", "OOOO", "0000", "e2-e4-e", "a1k"})
        EXPECT_FALSE(looksLikeMoveText(word)) << word;
}
