// Perft against known counts: the standard positions (perft_standard.epd,
// counted by Stockfish) at depths that run in seconds, and positions of
// random playouts counted by Stockfish (perft_random.epd, made by
// tools/make_perft_table.py).
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "movegen/movegen.h"
#include "position/position.h"


#include "movegen_util.h"

using namespace movegen_test;

namespace {

struct PerftRecord {
    std::string fen;
    std::vector<uint64_t> counts;   // counts[d - 1] for depth d
};

// EPD lines "<fen> ;D1 20 ;D2 400 ;... ;id name".
std::vector<PerftRecord> readPerftFile(const std::string& path) {
    std::vector<PerftRecord> records;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        size_t semi = line.find(';');
        if (semi == std::string::npos) continue;
        PerftRecord r;
        r.fen = line.substr(0, semi);
        for (size_t p = semi; p != std::string::npos; p = line.find(';', p + 1)) {
            if (line[p + 1] != 'D') continue;
            const int depth = std::atoi(line.c_str() + p + 2);
            const uint64_t n = std::strtoull(line.c_str() + line.find(' ', p) + 1, nullptr, 10);
            if (static_cast<int>(r.counts.size()) < depth) r.counts.resize(depth);
            r.counts[depth - 1] = n;
        }
        records.push_back(r);
    }
    return records;
}

// Perft that makes every move, the last ply included: the reference for the
// bulk count of the last ply.
uint64_t slowPerft(int depth) {
    if (depth == 0) return 1;
    uint64_t nodes = 0;
    for (const Move& m : generate()) {
        varno::makeMove(pos(), m);
        if (!varno::kingAttacked(pos(), pos()->sideToMove)) {
            pos()->sideToMove = -pos()->sideToMove;
            nodes += slowPerft(depth - 1);
            pos()->sideToMove = -pos()->sideToMove;
        }
        varno::unmakeMove(pos());
    }
    return nodes;
}

TEST(Perft, StandardPositions) {
    std::vector<PerftRecord> records = readPerftFile(VARNO_SOURCE_DIR "/tests/movegen/perft_standard.epd");
    ASSERT_EQ(records.size(), 6u);
    for (const PerftRecord& r : records) {
        // The deepest depth below five million nodes.
        int depth = 1;
        while (depth < static_cast<int>(r.counts.size()) && r.counts[depth] <= 5000000) ++depth;
        setup(r.fen.c_str());
        EXPECT_EQ(varno::perft(pos(), depth), r.counts[depth - 1]) << r.fen << " depth " << depth;
    }
}

TEST(Perft, RandomPlayoutsAgreeWithStockfish) {
    std::vector<PerftRecord> records =
        readPerftFile(VARNO_SOURCE_DIR "/tests/movegen/perft_random.epd");
    ASSERT_GE(records.size(), 300u);
    for (const PerftRecord& r : records) {
        setup(r.fen.c_str());
        ASSERT_EQ(r.counts.size(), 4u);
        // Depth 4 where that stays small, depth 3 for the bushy ones.
        const int depth = r.counts[3] <= 1500000 ? 4 : 3;
        EXPECT_EQ(varno::perft(pos(), depth), r.counts[depth - 1]) << r.fen << " depth " << depth;
    }
}

TEST(Perft, BulkLastPlyMatchesFullMakeAndPositionIsRestored) {
    setup("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    Position before = *pos();
    EXPECT_EQ(varno::perft(pos(), 3), slowPerft(3));
    EXPECT_EQ(std::memcmp(before.board, pos()->board, sizeof before.board), 0);
    EXPECT_EQ(before.undoTop, pos()->undoTop);
    EXPECT_EQ(before.sideToMove, pos()->sideToMove);
    EXPECT_EQ(varno::perft(pos(), 0), 1u);
}

// The board-only legality test of the last ply gives the answer of
// makeMove plus kingAttacked for every generated move.
TEST(Perft, LegalityTestMatchesMakeMove) {
    int illegal = 0;
    forEachPlayoutPosition(3, 60, [&] {
        for (const Move& m : generate()) {
            varno::makeMove(pos(), m);
            const bool legal = !varno::kingAttacked(pos(), pos()->sideToMove);
            varno::unmakeMove(pos());
            ASSERT_EQ(varno::moveKeepsKingSafe(pos(), m), legal) << moveText(m);
            illegal += !legal;
        }
    });
    EXPECT_GT(illegal, 100);
}

TEST(Perft, DivideOutput) {
    varno_test::setupFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    testing::internal::CaptureStdout();
    varno::perftCommand(2, true);
    std::string out = testing::internal::GetCapturedStdout();
    const std::string lines =
        "g1h3: 20\ng1f3: 20\nb1c3: 20\nb1a3: 20\nh2h3: 20\nh2h4: 20\ng2g3: 20\ng2g4: 20\n"
        "f2f3: 20\nf2f4: 20\ne2e3: 20\ne2e4: 20\nd2d3: 20\nd2d4: 20\nc2c3: 20\nc2c4: 20\n"
        "b2b3: 20\nb2b4: 20\na2a3: 20\na2a4: 20\n";
    ASSERT_EQ(out.substr(0, lines.size()), lines);
    EXPECT_TRUE(std::regex_match(out.substr(lines.size()),
                                 std::regex("perft 2: 400 nodes, [0-9]+\\.[0-9]{3} s, "
                                            "[0-9]+\\.[0-9]{2} M nodes/s\n")))
        << out;
    testing::internal::CaptureStdout();
    varno::perftCommand(3, false);
    out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(std::regex_match(
        out, std::regex("perft 3: 8902 nodes, [0-9]+\\.[0-9]{3} s, [0-9]+\\.[0-9]{2} M nodes/s\n")))
        << out;
}

TEST(Perft, DivideSkipsIllegalRootMovesAndNamesPromotions) {
    struct {
        const char* fen;
        const char* lines;
    } cases[] = {
        // In check from the rook: the promotions and a1b2 are left out.
        {"4k3/1P6/8/8/8/8/r7/K7 w - -", "a1b1: 1\na1a2: 1\nperft 1: 2 nodes"},
        {"4k3/1P6/8/8/8/8/8/K7 w - -",
         "a1b1: 1\na1a2: 1\na1b2: 1\nb7b8q: 1\nb7b8r: 1\nb7b8n: 1\nb7b8b: 1\nperft 1: 7 nodes"},
    };
    for (const auto& c : cases) {
        varno_test::setupFen(c.fen);
        testing::internal::CaptureStdout();
        varno::perftCommand(1, true);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.substr(0, std::string(c.lines).size()), c.lines) << c.fen;
    }
}

}  // namespace
