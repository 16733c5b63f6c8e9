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
#include "position/settings.h"
#include "position_snapshot.h"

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

// --- Chess960 ---------------------------------------------------------------

namespace {

// Chess960 for the test's lifetime; standard chess again afterwards.
struct Chess960Mode {
    Chess960Mode() { varno::settings.chess960 = 1; }
    ~Chess960Mode() { varno::settings.chess960 = 0; }
};

// Start arrangements, positions some random moves later and set-ups made
// for castling's corners (tools/make_chess960_perft_table.py), in X-FEN and
// Shredder-FEN, counted by Stockfish; in each, castling changes the count.
TEST(Perft, Chess960PositionsAgreeWithStockfish) {
    Chess960Mode mode;
    std::vector<PerftRecord> records =
        readPerftFile(VARNO_SOURCE_DIR "/tests/movegen/perft_chess960.epd");
    ASSERT_GE(records.size(), 40u);
    for (const PerftRecord& r : records) {
        setup(r.fen.c_str());
        ASSERT_EQ(pos()->chess960, 1);
        ASSERT_GE(r.counts.size(), 3u);
        for (int depth = 1; depth <= static_cast<int>(r.counts.size()); ++depth) {
            if (depth > 3 && r.counts[depth - 1] > 1200000) break;
            EXPECT_EQ(varno::perft(pos(), depth), r.counts[depth - 1]) << r.fen << " depth " << depth;
        }
    }
}

TEST(Perft, Chess960BulkLastPlyMatchesFullMake) {
    Chess960Mode mode;
    for (const char* fen : {"rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAha - 0 1",
                            "4k3/8/8/8/8/8/8/qRK4R w HB - 0 1", "3k4/8/8/8/8/8/8/R4KRq w GA - 0 1",
                            "1r3kr1/8/8/8/8/8/8/1R3KR1 b GBgb - 0 1"}) {
        setup(fen);
        EXPECT_EQ(varno::perft(pos(), 3), slowPerft(3)) << fen;
    }
}

struct CastlingCase {
    const char* fen;
    const char* moves;   // the castling moves generated, in order
};

// The rules one by one: the squares both cross must be empty but for the
// two, the king may not be in check, cross or land on an attacked square,
// nor on one the rook uncovers by leaving the rank; the rook's own path may
// be attacked.
TEST(Chess960Generation, CastlingMovesFollowTheRules) {
    Chess960Mode mode;
    const CastlingCase cases[] = {
        {"rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAha - 0 1", "b1a1 b1h1"},
        {"rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK2N2R w HAha - 0 1", "b1a1"},
        {"rk5r/pppppppp/8/8/8/8/PPPPPPPP/RNK4R w HAha - 0 1", "c1h1"},
        {"rk2r3/pppp1ppp/8/8/8/8/PPPP1PPP/RK5R w HA - 0 1", "b1a1"},
        {"rk5r/pppppppp/8/8/4b3/8/PP1PPPPP/RK5R w HA - 0 1", ""},
        {"4k3/8/8/8/8/8/8/qRK4R w HB - 0 1", "c1h1"},
        {"3k4/8/8/8/8/8/8/R4KRq w GA - 0 1", "f1a1"},
        {"1r2k3/p1pppppp/8/8/8/8/P1PPPPPP/R1K4R w HA - 0 1", "c1a1 c1h1"},
        {"1r3kr1/pppppppp/8/8/8/8/PPPPPPPP/1R3KR1 b GBgb - 0 1", "f8b8 f8g8"},
        {"rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w ha - 0 1", ""},
    };
    for (const CastlingCase& c : cases) {
        setup(c.fen);
        std::string castles;
        for (const Move& m : generate()) {
            if (m.kind != varno::KIND_CASTLE_KING && m.kind != varno::KIND_CASTLE_QUEEN) continue;
            if (!castles.empty()) castles += ' ';
            castles += moveText(m);
        }
        EXPECT_EQ(castles, c.moves) << c.fen;
    }
}

// A right whose rook is gone from its square is not used.
TEST(Chess960Generation, NoCastlingWithoutTheRook) {
    Chess960Mode mode;
    setup("rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAha - 0 1");
    varno::removePiece(sq("h1"));
    varno::putPiece(sq("h1"), varno::BISHOP);
    for (const Move& m : generate()) EXPECT_NE(m.kind, varno::KIND_CASTLE_KING) << moveText(m);
}

// Random games from the table's positions: every generated move made and
// taken back restores the record, passes the consistency check, and the
// board-only legality test agrees with making it.
TEST(Chess960Generation, EveryMoveOfRandomGamesIsTakenBackExactly) {
    Chess960Mode mode;
    std::vector<PerftRecord> records =
        readPerftFile(VARNO_SOURCE_DIR "/tests/movegen/perft_chess960.epd");
    std::mt19937 rng(960);
    int castles = 0;
    for (const PerftRecord& r : records) {
        setup(r.fen.c_str());
        for (int ply = 0; ply < 40; ++ply) {
            std::vector<Move> legal;
            for (const Move& m : generate()) {
                const varno_test::PositionSnapshot before = varno_test::takeSnapshot();
                varno::makeMove(pos(), m);
                const bool safe = !varno::kingAttacked(pos(), pos()->sideToMove);
                char why[128];
                ASSERT_FALSE(varno::positionFault(pos(), why, sizeof why))
                    << why << " after " << r.fen << " " << moveText(m);
                varno::unmakeMove(pos());
                ASSERT_EQ(varno_test::snapshotDifference(before, varno_test::takeSnapshot()), "")
                    << r.fen << " " << moveText(m);
                ASSERT_EQ(varno::moveKeepsKingSafe(pos(), m), safe) << r.fen << " " << moveText(m);
                if (safe) legal.push_back(m);
                castles += m.kind == varno::KIND_CASTLE_KING || m.kind == varno::KIND_CASTLE_QUEEN;
            }
            if (legal.empty()) break;
            varno::makeMove(pos(), legal[rng() % legal.size()]);
            pos()->sideToMove = -pos()->sideToMove;
        }
    }
    EXPECT_GT(castles, 50);
}

}  // namespace
