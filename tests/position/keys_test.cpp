// The random-number generator, the key table and its fill order, and the
// incremental keys of the position.
#include <gtest/gtest.h>

#include "movegen/bit_tables.h"
#include "position/position.h"


#include "position_checks.h"
#include "test_support.h"

using namespace varno;
using varno_test::sq;

namespace {

// The 64-bit draw number k (0-based) after seeding with 1.
uint64_t drawNumber(int k) {
    seedRandom(1);
    for (int i = 0; i < k; ++i) random64();
    return random64();
}

}  // namespace

TEST(Random, FirstWordsAfterSeedOne) {
    seedRandom(1);
    EXPECT_EQ(random32(), 0xE2450886u);
    EXPECT_EQ(random32(), 0xF94C56FAu);
    seedRandom(1);
    EXPECT_EQ(random64(), 0xF94C56FAE2450886ull);
    EXPECT_EQ(random64(), 0xE30E887881F0EEAFull);
}

TEST(Random, RegeneratesAfter624Words) {
    // The 625th word comes from the second block of the state; a wrong
    // recurrence for the last words of a block shows up from there on.
    seedRandom(1);
    uint32_t words[1300];
    for (uint32_t& w : words) w = random32();
    seedRandom(1);
    for (int i = 0; i < 1300; ++i) ASSERT_EQ(random32(), words[i]) << i;
    int same = 0;
    for (int i = 0; i < 624; ++i) same += words[i] == words[i + 624];
    EXPECT_LT(same, 3);
}

TEST(KeyTable, CheckValues) {
    varno_test::initEngineOnce();
    initKeys();
    EXPECT_EQ(KeyTable[-6 + 6][0].hashKey, 0xF94C56FAE2450886ull);
    EXPECT_EQ(KeyTable[-6 + 6][0].whitePieceKey, 0xE30E887881F0EEAFull);
}

TEST(KeyTable, FillOrder) {
    varno_test::initEngineOnce();
    initKeys();
    struct Case { int draw; int piece; int square; int word; };
    // word: 0 hashKey, 1 pawnKey, 2 whitePieceKey, 3 blackPieceKey
    const Case cases[] = {
        {2, -6, 1, 0},        // black king b1
        {127, -6, 119, 2},    // black king h8, last draw of the piece
        {128, -5, 0, 0},      // black pawn a1
        {129, -5, 0, 1},
        {256, -4, 0, 0},      // black knight a1
        {257, -4, 0, 3},
        {767, -1, 119, 3},    // black rook h8
        {768, 1, 0, 0},       // white rook a1
        {769, 1, 0, 2},
        {1408, 6, 0, 0},      // white king a1
        {1535, 6, 119, 3},    // white king h8
        {1536, 1, 0, 1},      // rook entries of the pawn key: a1 b1 g1 h1
        {1537, 1, 1, 1},
        {1538, 1, 6, 1},
        {1539, 1, 7, 1},
        {1540, -1, 112, 1},   // a8 b8 g8 h8
        {1541, -1, 113, 1},
        {1542, -1, 118, 1},
        {1543, -1, 119, 1},
    };
    for (const Case& c : cases) {
        const KeySet& e = KeyTable[c.piece + 6][c.square];
        const uint64_t words[4] = {e.hashKey, e.pawnKey, e.whitePieceKey, e.blackPieceKey};
        EXPECT_EQ(words[c.word], drawNumber(c.draw)) << "draw " << c.draw;
    }
    // initKeys makes exactly 1544 draws.
    initKeys();
    uint64_t next = random64();
    EXPECT_EQ(next, drawNumber(1544));
    initKeys();
}

TEST(KeyTable, WhichEntriesAreRandom) {
    varno_test::initEngineOnce();
    initKeys();
    auto corner = [](int piece, int s) {
        return (piece == 1 && (s == 0 || s == 1 || s == 6 || s == 7)) ||
               (piece == -1 && (s == 112 || s == 113 || s == 118 || s == 119));
    };
    for (int piece = -6; piece <= 6; ++piece) {
        for (int s = 0; s < 128; ++s) {
            const KeySet& e = KeyTable[piece + 6][s];
            bool onBoard = (s & 8) == 0 && piece != 0;
            bool pawn = piece == 5 || piece == -5;
            bool white = (piece >= 1 && piece <= 4) || piece == -6;
            bool black = (piece <= -1 && piece >= -4) || piece == 6;
            SCOPED_TRACE("piece " + std::to_string(piece) + " square " + std::to_string(s));
            EXPECT_EQ(e.hashKey != 0, onBoard);
            EXPECT_EQ(e.pawnKey != 0, onBoard && (pawn || corner(piece, s)));
            EXPECT_EQ(e.whitePieceKey != 0, onBoard && white);
            EXPECT_EQ(e.blackPieceKey != 0, onBoard && black);
        }
    }
}

TEST(PositionKeys, FollowTheBoard) {
    varno_test::initEngineOnce();
    setupFromFen("8/8/8/8/8/8/8/8 w - -");
    EXPECT_EQ(position.keys.hashKey, 0u);
    EXPECT_EQ(position.keys.pawnKey, 0u);
    EXPECT_EQ(position.keys.whitePieceKey, 0u);
    EXPECT_EQ(position.keys.blackPieceKey, 0u);
    setupFromFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    EXPECT_EQ(varno_test::consistencyFault(), "");
    EXPECT_NE(position.keys.hashKey, 0u);
    // Side, castling and en passant take no part in the keys.
    KeySet before = position.keys;
    setupFromFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b - -");
    EXPECT_EQ(std::memcmp(&before, &position.keys, sizeof before), 0);
}

// Which key words a single piece move changes.
TEST(PositionKeys, WordsChangedByOneMove) {
    varno_test::initEngineOnce();
    struct Case { const char* fen; const char* from; const char* to; bool hash, pawn, white, black; };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K2R w - -", "h1", "f1", true, true, true, false},
        {"4k3/8/8/8/8/8/8/K4R2 w - -", "f1", "e1", true, false, true, false},
        {"4k3/8/8/8/8/8/8/R3K3 w - -", "a1", "b1", true, true, true, false},
        {"4k3/8/8/8/8/8/4P3/4K3 w - -", "e2", "e4", true, true, false, false},
        {"4k3/8/8/8/8/8/8/4KN2 w - -", "f1", "g3", true, false, true, false},
        {"4k3/8/8/8/8/8/8/4K3 w - -", "e1", "d2", true, false, false, true},
        {"4k3/8/8/8/8/8/8/4K3 w - -", "e8", "d7", true, false, true, false},
        {"r3k3/8/8/8/8/8/8/4K3 w - -", "a8", "b8", true, true, false, true},
        {"r3k3/8/8/8/8/8/8/4K3 w - -", "a8", "c8", true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.from + c.to);
        ASSERT_EQ(setupFromFen(c.fen), SETUP_OK);
        KeySet a = position.keys;
        EXPECT_EQ(movePiece(sq(c.from), sq(c.to)), 0);
        KeySet b = position.keys;
        EXPECT_EQ(a.hashKey != b.hashKey, c.hash);
        EXPECT_EQ(a.pawnKey != b.pawnKey, c.pawn);
        EXPECT_EQ(a.whitePieceKey != b.whitePieceKey, c.white);
        EXPECT_EQ(a.blackPieceKey != b.blackPieceKey, c.black);
        EXPECT_EQ(varno_test::consistencyFault(), "");
    }
}
