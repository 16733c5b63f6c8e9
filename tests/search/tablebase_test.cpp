// Syzygy endgame tables: the prober's scores and bounds for won, drawn and
// lost positions with either side to move, the positions it never asks the
// library about, the search's probe rule (half-move clock 0, castling,
// depth), the root ranking by DTZ and its WDL fallback, a change of path
// and the files the prober refuses.  The tables are the repository's own
// small ones (tests/data/syzygy).
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "search/alphabeta.h"
#include "search/tablebase.h"
#include "search_fixture.h"

using namespace search_test;
namespace fs = std::filesystem;

namespace {

const std::string TABLES = VARNO_SOURCE_DIR "/tests/data/syzygy";

class Tablebase : public ::testing::Test {
protected:
    void SetUp() override {
        if (!varno::TABLEBASES_BUILT) GTEST_SKIP() << "built without tablebase support";
        varno_test::initEngineOnce();
        varno::setTablebasePath(TABLES.c_str());
        ASSERT_EQ(varno::tablebaseMen, 4);
        varno::startTablebaseSearch();
    }
    void TearDown() override {
        varno::setTablebasePath("");
        varno::tablebaseProbeDepth = varno::TABLEBASE_PROBE_DEPTH_DEFAULT;
        varno::tablebaseRule50 = true;
    }
};

constexpr float WIN = varno::TABLEBASE_WIN;

// The table's entry of the position on the board, as the search reads it.
struct HashEntryView {
    float score;
    int bound;
    bool anyDepth;
};
HashEntryView storedEntry() {
    const varno::HashEntry* entry = varno::hashProbe(P());
    EXPECT_NE(entry, nullptr);
    if (entry == nullptr) return {0.0f, -1, false};
    return {entry->score / 64.0f, entry->bound, entry->anyDepth != 0};
}

struct ProbeCase {
    const char* what;
    const char* fen;
    float score;
    int bound;
};

// Each result with each side to move.
const ProbeCase PROBES[] = {
    {"rook wins, White to move", "8/8/8/4k3/8/8/8/KR6 w - - 0 1", WIN, varno::BOUND_LOWER},
    {"lone king to move loses", "8/8/8/4k3/8/8/8/KR6 b - - 0 1", -WIN, varno::BOUND_UPPER},
    {"lone king takes the rook", "8/8/8/8/8/8/2k5/K2R4 b - - 0 1", 0.0f, varno::BOUND_EXACT},
    {"pawn wins, Black to move", "8/4p3/8/8/8/8/8/k6K b - - 0 1", WIN, varno::BOUND_LOWER},
    {"king catches the pawn, White to move", "8/4p3/8/8/8/8/8/k6K w - - 0 1", 0.0f, varno::BOUND_EXACT},
    {"pawn queens, White to move loses", "8/8/8/8/8/8/4p3/k6K w - - 0 1", -WIN, varno::BOUND_UPPER},
    {"pawn wins, White to move", "4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", WIN, varno::BOUND_LOWER},
    {"opposition loses, Black to move", "4k3/8/4K3/4P3/8/8/8/8 b - - 0 1", -WIN, varno::BOUND_UPPER},
    {"blocked pawn, Black to move", "4k3/8/8/4P3/4K3/8/8/8 b - - 0 1", 0.0f, varno::BOUND_EXACT},
    {"lone bishop", "8/8/8/4k3/8/8/8/KB6 w - - 0 1", 0.0f, varno::BOUND_EXACT},
    {"lone knight, Black to move", "8/8/8/4k3/8/8/8/KN6 b - - 0 1", 0.0f, varno::BOUND_EXACT},
    {"queen against rook wins", "8/8/8/8/8/2k5/1r6/KQ6 w - - 0 1", WIN, varno::BOUND_LOWER},
    {"rook takes the queen", "8/8/8/8/8/2k5/1r6/KQ6 b - - 0 1", 0.0f, varno::BOUND_EXACT},
};

TEST_F(Tablebase, ScoresAndBoundsOfWonDrawnAndLostPositions) {
    for (const ProbeCase& c : PROBES) {
        varno_test::setupFen(c.fen);
        float score = 1.0f;
        int bound = -1;
        ASSERT_TRUE(varno::probeTablebase(P(), &score, &bound)) << c.what;
        EXPECT_EQ(score, c.score) << c.what;
        EXPECT_EQ(bound, c.bound) << c.what;
    }
    EXPECT_EQ(varno::tablebaseHits(), sizeof PROBES / sizeof PROBES[0]);
}

// Below every mate, above every evaluation; the table keeps it exactly.
TEST_F(Tablebase, AWinRanksBelowMatesAndAboveEvaluations) {
    EXPECT_LE(WIN, varno::MATE_BOUND);
    EXPECT_FALSE(varno::isMateScore(WIN));
    EXPECT_EQ(std::nearbyint(WIN * 64.0f) / 64.0f, WIN);
    // Six queens up is still an evaluation well below it.
    prepareSearch("4k3/8/8/8/8/8/8/QQQ1KQQQ w - - 0 1");
    const float evaluation = standPat();
    EXPECT_GT(evaluation, 40.0f);
    EXPECT_LT(evaluation, WIN - 50.0f);
}

// Positions the library must never see: it asserts on some of them.
TEST_F(Tablebase, PositionsNeverAsked) {
    const char* const never[] = {
        "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1",          // castling right
        "8/8/8/8/8/3k4/4P3/4K3 w - - 0 1",         // the side not to move in check
        "8/8/8/4k3/8/8/8/KRR5 w - - 0 1",          // five men, more than the tables
        "8/8/8/8/8/8/8/KRk2P2 w - - 0 1",          // a pawn on the first rank
    };
    for (const char* fen : never) {
        varno_test::setupFen(fen);
        float score;
        int bound;
        EXPECT_FALSE(varno::probeTablebase(P(), &score, &bound)) << fen;
    }
    EXPECT_EQ(varno::tablebaseHits(), 0u);
}

// The search probes a node only at a half-move clock of 0 and with the
// depth SyzygyProbeDepth asks for; the answer ends the node and is stored.
TEST_F(Tablebase, TheSearchProbesRightAfterAZeroingMoveOnly) {
    prepareSearch("8/8/8/4k3/8/8/8/KR6 w - - 0 1");
    varno::startTablebaseSearch();
    EXPECT_EQ(varno::alphaBeta(T(), 768, true, -128.0f, 128.0f, 256), WIN);
    EXPECT_EQ(varno::tablebaseHits(), 1u);
    EXPECT_EQ(varno::mainSearch.moves, 0u);
    const HashEntryView stored = storedEntry();
    EXPECT_EQ(stored.score, WIN);
    EXPECT_EQ(stored.bound, varno::BOUND_LOWER);

    // The same position five plies after the last capture: searched.
    prepareSearch("8/8/8/4k3/8/8/8/KR6 w - - 5 1");
    varno::startTablebaseSearch();
    EXPECT_LT(varno::alphaBeta(T(), 768, true, -128.0f, 128.0f, 256), 100.0f);
    EXPECT_EQ(varno::tablebaseHits(), 0u);
    EXPECT_GT(varno::mainSearch.moves, 0u);

    // With a castling right it is searched too.
    prepareSearch("4k3/8/8/8/8/8/8/R3K3 w Q - 0 1");
    varno::startTablebaseSearch();
    EXPECT_LT(varno::alphaBeta(T(), 768, true, -128.0f, 128.0f, 256), 100.0f);
    EXPECT_EQ(varno::tablebaseHits(), 0u);

    // Not below the probe depth.
    varno::tablebaseProbeDepth = 3;
    prepareSearch("8/8/8/4k3/8/8/8/KR6 w - - 0 1");
    varno::startTablebaseSearch();
    varno::alphaBeta(T(), 768, true, -128.0f, 128.0f, 2 * 256);
    EXPECT_EQ(varno::tablebaseHits(), 0u);
    prepareSearch("8/8/8/4k3/8/8/8/KR6 w - - 0 1");
    EXPECT_EQ(varno::alphaBeta(T(), 768, true, -128.0f, 128.0f, 3 * 256), WIN);
}

// A draw and a loss go into the table as what they are.
TEST_F(Tablebase, DrawsAreExactAtEveryDepthLossesAreUpperBounds) {
    prepareSearch("8/8/8/8/8/8/2k5/K2R4 b - - 0 1");
    EXPECT_EQ(varno::alphaBeta(T(), 768, true, -128.0f, 128.0f, 256), 0.0f);
    HashEntryView stored = storedEntry();
    EXPECT_EQ(stored.bound, varno::BOUND_EXACT);
    EXPECT_TRUE(stored.anyDepth);
    prepareSearch("8/8/8/4k3/8/8/8/KR6 b - - 0 1");
    EXPECT_EQ(varno::alphaBeta(T(), 768, true, -128.0f, 128.0f, 256), -WIN);
    stored = storedEntry();
    EXPECT_EQ(stored.bound, varno::BOUND_UPPER);
    EXPECT_FALSE(stored.anyDepth);
}

// The fifty-move rule: a win it spoils is a draw, unless the option is off.
TEST_F(Tablebase, RootRankingKeepsTheWinWithinTheFiftyMoveRule) {
    struct Case {
        const char* fen;
        std::vector<std::string> kept;
    };
    // Only these moves still mate before the clock reaches 100 (the
    // library's DTZ); the others are wins the rule turns into draws.
    const Case cases[] = {
        {"8/2R5/1K6/8/8/3k4/8/8 w - - 76 1", {"c7e7"}},
        {"8/6k1/8/8/8/8/3K4/7Q w - - 86 1", {"d2e3", "h1e4", "h1c6"}},
        {"8/8/8/8/4k3/8/7K/7R w - - 72 1", {"h2g3"}},
    };
    for (const Case& c : cases) {
        varno_test::setupFen(c.fen);
        varno::Move list[varno::MAX_MOVES];
        varno::Move* end = varno::generateMoves(P(), list);
        varno::Move* kept = varno::rankRootByTablebase(P(), list, end);
        std::vector<std::string> got;
        for (varno::Move* m = list; m < kept; ++m) got.push_back(coordinate(*m));
        std::sort(got.begin(), got.end());
        std::vector<std::string> want = c.kept;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << c.fen;
        EXPECT_TRUE(varno::tablebaseRootRanked());
        EXPECT_EQ(varno::tablebaseShownScore(list[0], 1.5f), WIN);
        EXPECT_EQ(varno::tablebaseShownScore(list[0], 509.0f), 509.0f);
    }
    // A ply later c7e7 mates only with the count at 100, at the edge of the
    // rule: still kept, as the only win.  Another ply and no move wins any
    // more: every move that draws is kept, and shown as a draw.
    for (const auto& [fen, count] : {std::pair{"8/2R5/1K6/8/8/3k4/8/8 w - - 77 1", 1},
                                     std::pair{"8/2R5/1K6/8/8/3k4/8/8 w - - 78 1", 0}}) {
        varno_test::setupFen(fen);
        varno::Move list[varno::MAX_MOVES];
        varno::Move* end = varno::generateMoves(P(), list);
        varno::Move* kept = varno::rankRootByTablebase(P(), list, end);
        if (count == 1) {
            ASSERT_EQ(kept - list, 1) << fen;
            EXPECT_EQ(coordinate(list[0]), "c7e7");
            EXPECT_EQ(varno::tablebaseShownScore(list[0], 1.5f), WIN);
        } else {
            EXPECT_GT(kept - list, 10) << fen;
            EXPECT_EQ(varno::tablebaseShownScore(list[0], 1.5f), 0.0f);
        }
    }
    // Without the rule every move that wins at all is kept.
    varno::tablebaseRule50 = false;
    varno_test::setupFen(cases[0].fen);
    varno::Move list[varno::MAX_MOVES];
    varno::Move* end = varno::generateMoves(P(), list);
    varno::Move* kept = varno::rankRootByTablebase(P(), list, end);
    EXPECT_GT(kept - list, 5);
}

// The whole search at the root: the move it plays keeps the win, although
// without the tables it plays one that the rule spoils (c7d7 at depth 3).
TEST_F(Tablebase, TheSearchPlaysTheMoveThatKeepsTheWin) {
    prepareSearch("8/2R5/1K6/8/8/3k4/8/8 w - - 76 1");
    varno::iterate(3 * 256);
    EXPECT_EQ(coordinate(varno::mainSearch.bestMove), "c7e7");
    EXPECT_GT(varno::tablebaseHits(), 0u);
}

// Without the DTZ table of the material the root is ranked by the WDL
// results of the positions after each move: of Black's moves only the
// capture of the queen draws.
TEST_F(Tablebase, RootFallsBackOnWdlWithoutDtz) {
    varno_test::setupFen("8/8/8/8/8/2k5/1r6/KQ6 b - - 0 1");
    varno::Move list[varno::MAX_MOVES];
    varno::Move* end = varno::generateMoves(P(), list);
    varno::Move* kept = varno::rankRootByTablebase(P(), list, end);
    ASSERT_EQ(kept - list, 1);
    EXPECT_EQ(coordinate(list[0]), "b2b1");
    EXPECT_EQ(varno::tablebaseShownScore(list[0], -3.0f), 0.0f);
}

// A root with more men than the tables, or with castling rights, is left
// as it is.
TEST_F(Tablebase, RootOutsideTheTablesIsLeftAlone) {
    for (const char* fen : {"8/8/8/4k3/8/8/8/KRR5 w - - 0 1", "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1"}) {
        varno_test::setupFen(fen);
        varno::Move list[varno::MAX_MOVES];
        varno::Move* end = varno::generateMoves(P(), list);
        EXPECT_EQ(varno::rankRootByTablebase(P(), list, end), end) << fen;
        EXPECT_FALSE(varno::tablebaseRootRanked());
        EXPECT_EQ(varno::tablebaseShownScore(list[0], 1.5f), 1.5f);
    }
}

// A private folder of table files for one test.
fs::path tableFolder(const char* name) {
    const fs::path dir = fs::current_path() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void copyTable(const std::string& from, const fs::path& to, size_t bytes = SIZE_MAX) {
    std::ifstream in(TABLES + "/" + from, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(data.empty()) << from;
    std::ofstream out(to, std::ios::binary);
    out.write(data.data(), static_cast<std::streamsize>(std::min(bytes, data.size())));
}

bool probes(const char* fen) {
    varno_test::setupFen(fen);
    float score;
    int bound;
    return varno::probeTablebase(P(), &score, &bound);
}

constexpr const char* KRK = "8/8/8/4k3/8/8/8/KR6 w - - 0 1";
constexpr const char* KQK = "8/8/8/8/8/2k5/8/KQ6 w - - 0 1";
constexpr const char* KPK = "4k3/8/4K3/4P3/8/8/8/8 w - - 0 1";

// The path applies as it is set: other folders, several folders, none.
TEST_F(Tablebase, PathChanges) {
    const fs::path rook = tableFolder("rook_only"), queen = tableFolder("queen_only");
    copyTable("KRvK.rtbw", rook / "KRvK.rtbw");
    copyTable("KQvK.rtbw", queen / "KQvK.rtbw");

    EXPECT_EQ(std::string(varno::setTablebasePath(rook.c_str())),
              "Syzygy tablebases: 1 WDL table, up to 3 men (TB_LARGEST 3)");
    EXPECT_EQ(varno::tablebaseMen, 3);
    EXPECT_TRUE(probes(KRK));
    EXPECT_FALSE(probes(KQK));

    const std::string both = rook.string() + ":" + queen.string();
    EXPECT_EQ(std::string(varno::setTablebasePath(both.c_str())),
              "Syzygy tablebases: 2 WDL tables, up to 3 men (TB_LARGEST 3)");
    EXPECT_TRUE(probes(KRK));
    EXPECT_TRUE(probes(KQK));

    // The repository's folder: six WDL files beside three DTZ ones.
    EXPECT_EQ(std::string(varno::setTablebasePath(TABLES.c_str())),
              "Syzygy tablebases: 6 WDL tables, up to 4 men (TB_LARGEST 4)");

    const fs::path empty = tableFolder("no_tables");
    EXPECT_EQ(std::string(varno::setTablebasePath(empty.c_str())),
              "no Syzygy tables found in " + empty.string() + ": tablebases off");
    EXPECT_EQ(varno::tablebaseMen, 0);
    EXPECT_FALSE(varno::tablebaseNodeWanted(P(), 256));

    std::string many = TABLES;
    for (int i = 0; i < 32; i++) many += ":" + TABLES;
    EXPECT_EQ(std::string(varno::setTablebasePath(many.c_str())),
              "Syzygy path of more than 32 folders refused: tablebases off");
    EXPECT_EQ(varno::tablebaseMen, 0);
    EXPECT_EQ(std::string(varno::setTablebasePath(std::string(5000, 'x').c_str())),
              "Syzygy path longer than 4095 bytes refused: tablebases off");

    EXPECT_EQ(std::string(varno::setTablebasePath("")), "no Syzygy path: tablebases off");
    EXPECT_EQ(std::string(varno::setTablebasePath("<empty>")), "no Syzygy path: tablebases off");
    EXPECT_EQ(varno::tablebaseMen, 0);
    EXPECT_STREQ(varno::tablebasePath(), "");
}

// A truncated file and a DTZ file under a WDL name are skipped and named;
// the material of neither is asked about, and nothing crashes.
TEST_F(Tablebase, RefusedFiles) {
    const fs::path dir = tableFolder("bad_tables");
    copyTable("KQvK.rtbw", dir / "KQvK.rtbw", 150);
    copyTable("KRvK.rtbz", dir / "KRvK.rtbw");
    copyTable("KPvK.rtbw", dir / "KPvK.rtbw");
    const std::string report = varno::setTablebasePath(dir.c_str());
    EXPECT_EQ(report, "Syzygy tablebases: 1 WDL table, up to 3 men (TB_LARGEST 3); skipped " +
                          (dir / "KQvK.rtbw").string() + " (incomplete), " +
                          (dir / "KRvK.rtbw").string() + " (not a WDL table)");
    EXPECT_TRUE(probes(KPK));
    EXPECT_FALSE(probes(KQK));
    EXPECT_FALSE(probes(KRK));
    // A search over the refused material neither crashes nor probes it.
    prepareSearch(KRK);
    varno::iterate(4 * 256);
    EXPECT_FALSE(varno::tablebaseRootRanked());
    EXPECT_FALSE(varno::isNoMove(varno::mainSearch.bestMove));
}

}  // namespace
