// Root preprocessing: the piece-square tables, the base score, "eval.csv"
// and the symmetry check.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "eval/base_tables.h"
#include "eval/eval.h"
#include "position/position.h"
#include "search/newgame.h"
#include "eval_test_helpers.h"
#include "test_support.h"

using namespace varno;
using varno_test::baseScore;
using varno_test::mirrorFen;
using varno_test::pst;
using varno_test::setupFen;
using varno_test::sq;

namespace {

std::vector<std::string> readLines(const char* path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool fileExists(const char* path) {
    std::FILE* f = std::fopen(path, "r");
    if (f) std::fclose(f);
    return f != nullptr;
}

// A copy of the tables of the game position.
struct Tables {
    float pst[13][128];
};
Tables currentTables() {
    Tables t;
    std::memcpy(t.pst, position.pst, sizeof t.pst);
    return t;
}

class Preprocess : public ::testing::Test {
protected:
    static void SetUpTestSuite() { varno_test::initEngineOnce(); }
};

// --- Start position ----------------------------------------------------------

TEST_F(Preprocess, StartPositionSampleEntriesAndBaseScore) {
    setupStartPosition();
    EXPECT_EQ(baseScore(), 0.0f);
    struct { int piece; const char* square; float value; } rows[] = {
        {PAWN, "e2", 0.65625f},     // 0.875 + 2/64 - 2P (P = 0.125)
        {PAWN, "e4", 1.328125f},    // 0.875 + 5/64 + P + P, + P of the zone around e8
        {PAWN, "d4", 1.34375f},     // 0.875 + 6/64 + P + P + P
        {KNIGHT, "g1", 2.40625f},   // 2.75 - 6/64 - 2P
        {KNIGHT, "f3", 2.78125f},   // 2.75 + 2/64
        {KING, "g1", 0.0f},
        {KING, "e1", -0.0625f},
        {BISHOP, "c1", 2.796875f},  // 3 - 5/64 - P
        {-PAWN, "e7", -0.65625f},   // the black mirrors
        {-KNIGHT, "g8", -2.40625f},
        {-KING, "e8", 0.0625f},
    };
    for (const auto& row : rows) EXPECT_EQ(pst(row.piece, row.square), row.value) << row.piece << row.square;
}

TEST_F(Preprocess, StartPositionIsSymmetricAndSilent) {
    testing::internal::CaptureStdout();
    setupStartPosition();
    checkTableSymmetry(&position);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(Preprocess, SymmetryCheckReportsABrokenEntry) {
    setupStartPosition();
    position.pst[PAWN + 6][sq("e4")] = 1.5f;
    testing::internal::CaptureStdout();
    checkTableSymmetry(&position);
    std::fflush(stdout);
    // The black entry printed is that of the same square e4.
    char expected[64];
    std::snprintf(expected, sizeof expected, "e4 1.500000!=%f\n", pst(-PAWN, "e4"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
    position.pst[PAWN + 6][sq("e4")] = NAN;
    testing::internal::CaptureStdout();
    checkTableSymmetry(&position);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout().substr(0, 3), "e4 ");
    setupStartPosition();
}

TEST_F(Preprocess, StartPositionEvalFile) {
    std::remove("eval.csv");
    setupStartPosition();
    std::vector<std::string> lines = readLines("eval.csv");
    ASSERT_EQ(lines.size(), 96u);
    for (const auto& line : lines) {
        std::istringstream in(line);
        int count = 0;
        for (std::string word; in >> word;) count++;
        EXPECT_EQ(count, 8) << line;
        EXPECT_EQ(line.find("  "), std::string::npos) << line;
    }
    // Black king, rank 8 (first line); black values of zero come out as -0.
    EXPECT_EQ(lines[0], "-0.000000 -0.000000 0.062500 0.062500 0.062500 0.062500 -0.000000 -0.000000");
    // White pawn, rank 8 and rank 2; white king, rank 1 (the last line).
    EXPECT_EQ(lines[80], "0.875000 0.875000 0.875000 0.875000 0.875000 0.875000 0.875000 0.875000");
    EXPECT_EQ(lines[86], "0.890625 0.890625 0.890625 0.656250 0.656250 0.890625 0.890625 0.890625");
    EXPECT_EQ(lines[95], "0.000000 0.000000 -0.062500 -0.062500 -0.062500 -0.062500 0.000000 0.000000");
}

// --- Early stops ------------------------------------------------------------

TEST_F(Preprocess, NothingToPlayLeavesTablesAndFileAlone) {
    const char* fens[] = {
        "4k3/8/8/8/8/8/8/4K3 w - -",     "4k3/8/8/8/8/8/8/2B1K3 w - -",
        "4k3/8/8/8/8/8/8/4KN2 w - -",    "2b1k3/8/8/8/8/8/8/4K3 b - -",
        "4kn2/8/8/8/8/8/8/2B1K3 w - -",  "2b1k3/8/8/8/8/8/8/4KN2 w - -",
        "2b1k3/8/8/8/8/8/8/2B1K3 w - -", "4kn2/8/8/8/8/8/8/4KN2 w - -",
    };
    for (const char* fen : fens) {
        setupStartPosition();
        Tables before = currentTables();
        std::remove("eval.csv");
        position.undoStack[0].move.score = 7.0f;
        setupFen(fen);
        EXPECT_EQ(baseScore(), 0.0f) << fen;
        EXPECT_EQ(std::memcmp(before.pst, position.pst, sizeof before.pst), 0) << fen;
        EXPECT_FALSE(fileExists("eval.csv")) << fen;
    }
    // Three pawns make census material 3 too, but are something to play.
    setupStartPosition();
    std::remove("eval.csv");
    setupFen("4k3/8/8/8/8/8/PPP5/4K3 w - -");
    EXPECT_TRUE(fileExists("eval.csv"));
}

// --- Pawnless endings -------------------------------------------------------

float kingDist(int r, int f) { return static_cast<float>(std::abs(7 - 2 * f) + std::abs(7 - 2 * r)); }

// King and rook against king, worked out from the base tables: the phase
// weights at 5 points of material are 0 and 1, so every piece table is its
// value plus the endgame table, less the trade incentive 0.25 for the four
// piece kinds; the kings get the mating tables.
std::string expectedKrkFile() {
    std::string out;
    char buf[32];
    for (int p = -6; p <= 6; p++) {
        if (p == 0) continue;
        int kind = p > 0 ? p : -p;
        for (int r = 7; r >= 0; r--)
            for (int f = 0; f < 8; f++) {
                int row = p > 0 ? 7 - r : r;      // base tables read from the owner's side
                double v = 0;
                switch (kind) {
                    case ROOK: v = 5 + baseRook[row][f] / 64.0 - 0.25 * (p > 0 ? 1 : -1); break;
                    case BISHOP: v = 3 + baseBishop[row][f] / 64.0 - 0.25 * (p > 0 ? 1 : -1); break;
                    case QUEEN: v = 9 + baseQueen[row][f] / 64.0 - 0.25 * (p > 0 ? 1 : -1); break;
                    case KNIGHT: v = 2.75 + baseKnight[row][f] / 64.0 - 0.25 * (p > 0 ? 1 : -1); break;
                    case PAWN: v = 0.875 + basePawnEndgame[row][f] / 64.0; break;
                    case KING: v = (p > 0 ? 1 : 3) * kingDist(r, f) / 128.0; break;
                }
                if ((p < 0) != (kind == KING)) v = -v;      // black tables, and White's king

                std::snprintf(buf, sizeof buf, f < 7 ? "%f " : "%f\n", v);
                out += buf;
            }
    }
    return out;
}

TEST_F(Preprocess, KingAndRookAgainstKing) {
    ASSERT_EQ(middlegameWeight[5], 0.0f);
    ASSERT_EQ(endgameWeight[5], 1.0f);
    setupFen("4k3/8/8/8/8/8/8/R3K3 w - -");
    std::ifstream in("eval.csv");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), expectedKrkFile());
    EXPECT_EQ(pst(ROOK, "a8"), 5.0f + 3.0f / 64 - 0.25f);
    EXPECT_EQ(pst(KING, "a1"), -14.0f / 128);
    EXPECT_EQ(pst(-KING, "d5"), 6.0f / 128);
    // 0.25 once for the rook, then the three pieces' entries.
    EXPECT_EQ(baseScore(), 0.25f + 4.75f - 0.0625f + 0.1875f);
}

TEST_F(Preprocess, PawnlessKingTablesFollowTheMaterial) {
    struct { const char* fen; int whiteScale, blackScale; } rows[] = {
        {"4k3/8/8/8/8/8/8/Q3K2r w - -", 1, 3},      // White ahead
        {"q3k3/8/8/8/8/8/8/4K2R w - -", 3, 1},      // Black ahead
        {"r3k3/8/8/8/8/8/8/4K2R w - -", 3, 1},      // equal: Black's tables
    };
    for (const auto& row : rows) {
        setupFen(row.fen);
        for (int r = 0; r < 8; r++)
            for (int f = 0; f < 8; f++) {
                EXPECT_EQ(position.pst[KING + 6][16 * r + f], -row.whiteScale * kingDist(r, f) / 128) << row.fen;
                EXPECT_EQ(position.pst[-KING + 6][16 * r + f], row.blackScale * kingDist(r, f) / 128) << row.fen;
            }
    }
}

TEST_F(Preprocess, BishopAndKnightMateTables) {
    // White bishop on c1: bishop file 2, rank counted from Black's side 7,
    // so d = 2 - (2 ^ 7) = -3 and the white king's penalty is |f + r d|/128
    // with r = 7 - rank, rounded to 1/64 (ties to even).
    setupFen("4k3/8/8/8/8/8/8/2B1KN2 w - -");
    EXPECT_EQ(pst(KING, "e1"), -0.125f);      // 17/128 -> 8/64
    EXPECT_EQ(pst(KING, "a1"), -0.15625f);    // 21/128 -> 10/64
    EXPECT_EQ(pst(KING, "h8"), -0.0625f);     // 7/128 -> 4/64
    EXPECT_EQ(pst(-KING, "a8"), 42.0f / 128);
    EXPECT_EQ(pst(-KING, "d5"), 6.0f / 128);
    // The mirrored case (Black with the pieces) is among the mirror tests below.
}

// --- Terms with pawns -------------------------------------------------------

struct EntryRow {
    const char* fen;
    int piece;
    const char* square;
    float value;
};

// Worked out from the base tables: all positions keep enough material for
// middlegame weight 1 and endgame weight 0 (P = 0.125), equal material (no
// trade incentive) unless said otherwise, and squares the king zones do not
// reach.
const EntryRow ENTRY_ROWS[] = {
    // Open a-file: both rooks 0.25 better on the whole file.
    {"rnbqkbnr/1ppppppp/8/8/8/8/1PPPPPPP/RNBQKBNR w KQkq -", ROOK, "a1", 5.25f},
    {"rnbqkbnr/1ppppppp/8/8/8/8/1PPPPPPP/RNBQKBNR w KQkq -", ROOK, "a8", 5.0f + 3.0f / 64 + 0.25f},
    {"rnbqkbnr/1ppppppp/8/8/8/8/1PPPPPPP/RNBQKBNR w KQkq -", -ROOK, "a8", -5.25f},
    // Black a6 behind both neighbours' rearmost pawns (b5): white rook
    // +0.25 on a1..a5, not on a6 (h3 keeps the material equal).
    {"rnbqkbnr/2pppppp/p7/1p6/8/7P/1PPPPPPP/RNBQKBNR w KQkq -", ROOK, "a1", 5.25f},
    {"rnbqkbnr/2pppppp/p7/1p6/8/7P/1PPPPPPP/RNBQKBNR w KQkq -", ROOK, "a5", 5.25f},
    {"rnbqkbnr/2pppppp/p7/1p6/8/7P/1PPPPPPP/RNBQKBNR w KQkq -", ROOK, "a6", 5.0f + 2.0f / 64},
    // Black a6 level with b6: no bonus.
    {"rnbqkbnr/2pppppp/pp6/8/8/7P/1PPPPPPP/RNBQKBNR w KQkq -", ROOK, "a1", 5.0f},
    // White a3 behind b4: the black rook gains on a4..a8, not on a3.
    {"rnbqkbnr/1ppppppp/7p/8/1P6/P7/2PPPPPP/RNBQKBNR w KQkq -", -ROOK, "a8", -5.25f},
    {"rnbqkbnr/1ppppppp/7p/8/1P6/P7/2PPPPPP/RNBQKBNR w KQkq -", -ROOK, "a4", -5.25f},
    {"rnbqkbnr/1ppppppp/7p/8/1P6/P7/2PPPPPP/RNBQKBNR w KQkq -", -ROOK, "a3", -5.0f - 2.0f / 64},
    // Passed white pawn on a5 (no black pawn on the a- and b-files).
    // In front of it: black knight -2.75 + 5/64 - 0.125, white knight
    // 2.75 - 5/64 + 0.125 (outpost) - 0.25, white bishop 3 - 5/64 - 0.25,
    // white rook 5 + 2/64 - 0.25; black bishop -3 + 5/64 - 0.125, and
    // -P - P/2 from the rays d3-a6 and e2-a6 (halved behind e2) into the
    // white king's zone.
    {"rnbqkbnr/2pppppp/5pp1/P7/8/8/1PPPPPPP/RNBQKBNR w KQkq -", -KNIGHT, "a6", -2.796875f},
    {"rnbqkbnr/2pppppp/5pp1/P7/8/8/1PPPPPPP/RNBQKBNR w KQkq -", KNIGHT, "a6", 2.546875f},
    {"rnbqkbnr/2pppppp/5pp1/P7/8/8/1PPPPPPP/RNBQKBNR w KQkq -", BISHOP, "a6", 2.671875f},
    {"rnbqkbnr/2pppppp/5pp1/P7/8/8/1PPPPPPP/RNBQKBNR w KQkq -", -BISHOP, "a6", -3.234375f},
    {"rnbqkbnr/2pppppp/5pp1/P7/8/8/1PPPPPPP/RNBQKBNR w KQkq -", ROOK, "a6", 4.78125f},
    // Behind it both rooks gain.
    {"rnbqkbnr/2pppppp/5pp1/P7/8/8/1PPPPPPP/RNBQKBNR w KQkq -", ROOK, "a1", 5.25f},
    {"rnbqkbnr/2pppppp/5pp1/P7/8/8/1PPPPPPP/RNBQKBNR w KQkq -", -ROOK, "a1", -5.0f - 3.0f / 64 - 0.25f},
    // Outposts: no black pawn on the b-file, so the white knight gains on
    // a1..a7; the black knight only on a2 (white b2 covers the rest).
    {"rnbqkbnr/2pppppp/5pp1/P7/8/8/1PPPPPPP/RNBQKBNR w KQkq -", KNIGHT, "a1", 2.75f - 7.0f / 64 + 0.125f},
    {"rnbqkbnr/2pppppp/5pp1/P7/8/8/1PPPPPPP/RNBQKBNR w KQkq -", -KNIGHT, "a2", -2.75f + 11.0f / 64 - 0.125f},
    {"rnbqkbnr/2pppppp/5pp1/P7/8/8/1PPPPPPP/RNBQKBNR w KQkq -", -KNIGHT, "a3", -2.75f + 5.0f / 64},
    // A single bishop: White's on f1 (light), Black's on f8 (dark): every
    // pawn square is on one of the two colours.
    {"rn1qkbnr/pppppppp/8/8/8/8/PPPPPPPP/RN1QKBNR w KQkq -", PAWN, "a8", 0.84375f},
    {"rn1qkbnr/pppppppp/8/8/8/8/PPPPPPPP/RN1QKBNR w KQkq -", PAWN, "b8", 0.84375f},
    // Only Black's bishop single (dark f8): dark squares only.
    {"rn1qkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", PAWN, "a8", 0.875f},
    {"rn1qkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", PAWN, "b8", 0.84375f},
    {"rn1qkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", -PAWN, "a1", -0.84375f},
    {"rn1qkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", -PAWN, "b1", -0.875f},
    // Black king on a8 counts as on b8: White's pawns on a7, b7 and c7 gain
    // 4P, d7 nothing (White is ahead, which touches only piece tables).
    {"k1bqrbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ -", PAWN, "a7", 1.40625f},
    {"k1bqrbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ -", PAWN, "c7", 1.40625f},
    {"k1bqrbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ -", PAWN, "d7", 0.90625f},
    // ... and White's three extra points cost its pieces 0.25 each.
    {"k1bqrbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ -", KNIGHT, "f3", 2.53125f},
    {"k1bqrbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ -", -KNIGHT, "f6", -3.03125f},
};

TEST_F(Preprocess, TermEntries) {
    for (const auto& row : ENTRY_ROWS) {
        setupFen(row.fen);
        ASSERT_EQ(middlegameWeight[phaseIndex(position.nonPawnMaterial)], 1.0f) << row.fen;
        EXPECT_EQ(pst(row.piece, row.square), row.value) << row.fen << " " << row.piece << row.square;
    }
}

TEST_F(Preprocess, KingZoneOfAnAFileKingIsThatOfTheBFile) {
    setupFen("k1bqrbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ -");
    Tables aFile = currentTables();
    setupFen("1kbqrbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ -");
    for (int p = ROOK; p <= KING; p++)
        EXPECT_EQ(std::memcmp(aFile.pst[p + 6], position.pst[p + 6], sizeof aFile.pst[0]), 0) << p;
}

// Colour-mirrored positions give mirrored tables and the negated base
// score; this carries the white-side checks above over to Black.
TEST_F(Preprocess, MirroredPositionsGiveMirroredTables) {
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "rnbqkbnr/2pppppp/5pp1/P7/8/8/1PPPPPPP/RNBQKBNR w KQkq -",
        "rnbqkbnr/2pppppp/p7/1p6/8/8/1PPPPPPP/RNBQKBNR w KQkq -",
        "rn1qkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "k1bqrbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ -",
        "2r3k1/1p3ppp/p1n1b3/3pP3/1P1N4/P3B3/5PPP/2R3K1 w - -",
        "6k1/5ppp/8/2P5/8/8/r4PPP/6K1 w - -",
        "4k3/8/8/8/8/8/8/R3K3 w - -",
        "4k3/8/8/8/8/8/8/2B1KN2 w - -",
    };
    for (const char* fen : fens) {
        setupFen(fen);
        Tables a = currentTables();
        float baseA = baseScore();
        setupFen(mirrorFen(fen).c_str());
        EXPECT_EQ(baseA, -baseScore()) << fen;
        for (int p = -6; p <= 6; p++)
            for (int r = 0; r < 8 && p != 0; r++)
                for (int f = 0; f < 8; f++)
                    ASSERT_EQ(a.pst[p + 6][16 * r + f], -position.pst[-p + 6][16 * (7 - r) + f])
                        << fen << " piece " << p << " rank " << r << " file " << f;
    }
}

TEST_F(Preprocess, BaseScoreIsTheSumOfTheEntries) {
    setupFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    EXPECT_EQ(baseScore(), 1.0625f);
    // A pawn up: one eighth of a pawn per piece goes to the base score.
    setupFen("rnbqkbnr/ppppppp1/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    double sum = 14 * 0.125;
    for (int p = -6; p <= 6; p++) {
        const PieceList& list = position.pieceLists[p + 6];
        for (int i = 0; i < list.count; i++) sum += position.pst[p + 6][squareNumber(list.squares[i])];
    }
    EXPECT_EQ(baseScore(), sum);
}

TEST_F(Preprocess, EveryEntryIsASixtyFourth) {
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",     // phase weights between 0 and 1
        "r1bq1rk1/pp2bppp/2n2n2/3p4/3P4/2NB1N2/PP3PPP/R1BQ1RK1 w - -",
    };
    for (const char* fen : fens) {
        setupFen(fen);
        for (int p = -6; p <= 6; p++)
            for (int r = 0; r < 8 && p != 0; r++)
                for (int f = 0; f < 8; f++) {
                    float v = position.pst[p + 6][16 * r + f] * 64;
                    EXPECT_EQ(v, std::nearbyint(v)) << fen << " " << p << " " << r << f;
                }
    }
}

// --- The ray of the king zones ----------------------------------------------

TEST_F(Preprocess, KingRayHalvesBehindPawns) {
    setupFen("4k3/8/8/8/3p4/8/3P4/4K3 w - -");
    std::memset(position.pst, 0, sizeof position.pst);
    addKingRay(&position, 3, 0, 0, 1, ROOK, QUEEN, 0.125f);
    const float rook[8] = {0.125f, 0.125f, 0.0625f, 0.0625f, 0.03125f, 0.03125f, 0.03125f, 0.03125f};
    for (int r = 0; r < 8; r++) {
        EXPECT_EQ(position.pst[ROOK + 6][16 * r + 3], rook[r]) << r;
        EXPECT_EQ(position.pst[QUEEN + 6][16 * r + 3], rook[r] / 2) << r;
    }
    // A black ray piece gets its own value, negative.
    addKingRay(&position, 3, 7, 0, -1, -ROOK, -QUEEN, 0.125f);
    const float black[8] = {-0.03125f, -0.0625f, -0.0625f, -0.125f, -0.125f, -0.125f, -0.125f, -0.125f};
    for (int r = 0; r < 8; r++) EXPECT_EQ(position.pst[-ROOK + 6][16 * r + 3], black[r]) << r;
    // Diagonal: from c1 up to the right until the board ends (c1..h6),
    // halved behind d2.
    std::memset(position.pst, 0, sizeof position.pst);
    addKingRay(&position, 2, 0, 1, 1, BISHOP, QUEEN, 0.125f);
    int touched = 0;
    for (int s = 0; s < 128; s++) touched += position.pst[BISHOP + 6][s] != 0;
    EXPECT_EQ(touched, 6);
    EXPECT_EQ(pst(BISHOP, "d2"), 0.125f);
    EXPECT_EQ(pst(BISHOP, "h6"), 0.0625f);
    // A start off the board does nothing.
    std::memset(position.pst, 0, sizeof position.pst);
    addKingRay(&position, -1, 2, -1, 1, BISHOP, QUEEN, 0.125f);
    addKingRay(&position, 3, 8, 0, 1, ROOK, QUEEN, 0.125f);
    for (int s = 0; s < 128; s++) EXPECT_EQ(position.pst[BISHOP + 6][s] + position.pst[ROOK + 6][s], 0.0f);
}

}  // namespace
