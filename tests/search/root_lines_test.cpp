// Several best lines at the root, restricted root moves, the node budget and
// a weaker level's choice among the lines: the ranking on its own, then
// whole searches.
#include <algorithm>
#include <set>
#include <vector>

#include <tuple>

#include "book/book_file.h"
#include "eval/eval.h"
#include "movegen/movegen.h"
#include "position/position.h"
#include "position/relaxed_atomic.h"
#include "search/iterate.h"
#include "search/level_choice.h"
#include "search/multipv.h"
#include "search/newgame.h"
#include "search/search_record.h"
#include "search/threads.h"
#include "search_fixture.h"

using namespace search_test;
using varno::iterate;
using varno::RootLine;

namespace {

constexpr int FULL_DEPTH = 16384;
const char* const BACK_RANK = "6k1/5ppp/8/8/8/8/8/R5K1 w - -";
const char* const MIDDLEGAME = "r1bq1rk1/pp4bp/2np4/2p1p1p1/P1N1P3/1P1P1NP1/1BP1QPKP/1R3R2 w - -";

// A move told apart by its from-square alone (the ranking only compares
// moves).
varno::Move fakeMove(int from) {
    varno::Move m{};
    m.from = from * 4;
    m.to = 4;
    return m;
}

struct RootOptionsGuard {
    RootOptionsGuard() { varno::mainSearch.options = varno::DEFAULT_ROOT_OPTIONS; }
    ~RootOptionsGuard() { varno::mainSearch.options = varno::DEFAULT_ROOT_OPTIONS; }
};

std::vector<int> rankedFroms(const varno::SearchRecord& s) {
    std::vector<int> froms;
    for (int i = 0; i < s.lineCount; i++) froms.push_back(s.lines[i].move.from / 4);
    return froms;
}

// A record for the lines' own functions, wanting that many lines.
varno::SearchRecord recordWanting(int lines) {
    varno::SearchRecord s{};
    s.options = varno::DEFAULT_ROOT_OPTIONS;
    s.options.lines = lines;
    return s;
}

// --- Ranking ----------------------------------------------------------------------

struct Insertion {
    int from;
    float score;
    int rank;          // where it lands
    float threshold;   // rootLineThreshold afterwards
};

struct RankingCase {
    const char* name;
    int lines;
    std::vector<Insertion> insertions;
    std::vector<int> order;   // the lines' moves at the end, best first
};

void PrintTo(const RankingCase& c, std::ostream* os) { *os << c.name; }

class Ranking : public testing::TestWithParam<RankingCase> {};

TEST_P(Ranking, KeepsTheBestLinesInOrder) {
    const RankingCase& c = GetParam();
    // A record of its own, as a search builds it.
    varno::SearchRecord s = recordWanting(c.lines);
    varno::beginRootLines(&s);
    EXPECT_EQ(varno::rootLineThreshold(&s), -512.0f);
    for (const Insertion& in : c.insertions) {
        ASSERT_GT(in.score, varno::rootLineThreshold(&s)) << "the search inserts only moves above it";
        EXPECT_EQ(varno::insertRootLine(&s, fakeMove(in.from), in.score, 512), in.rank) << in.from;
        EXPECT_EQ(varno::rootLineThreshold(&s), in.threshold) << in.from;
    }
    EXPECT_EQ(rankedFroms(s), c.order);
}

INSTANTIATE_TEST_SUITE_P(
    RootLines, Ranking,
    testing::Values(
        // One line: each new best replaces the last, the window opens at it.
        RankingCase{"OneLine", 1, {{1, -3.0f, 0, -3.0f}, {2, 0.5f, 0, 0.5f}, {3, 0.75f, 0, 0.75f}}, {3}},
        // Below k lines every move joins and the threshold stays closed.
        RankingCase{"FillsUpThenOpens", 3,
                    {{1, 0.5f, 0, -512.0f}, {2, 0.2f, 1, -512.0f}, {3, 0.7f, 0, 0.2f}, {4, 0.3f, 2, 0.3f}},
                    {3, 1, 4}},
        // A move that only equals a line goes behind it.
        RankingCase{"TiesKeepSearchOrder", 2, {{1, 0.5f, 0, -512.0f}, {2, 0.5f, 1, 0.5f}, {3, 0.75f, 0, 0.5f}},
                    {3, 1}},
        // Mate scores rank like any other.
        RankingCase{"Mates", 2, {{1, -511.0f, 0, -512.0f}, {2, 0.0f, 0, -511.0f}, {3, 510.0f, 0, 0.0f}}, {3, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RootLines, AllMatesOnlyWhenEveryLineIsOne) {
    // A record of its own, as a search builds it.
    varno::SearchRecord s = recordWanting(2);
    EXPECT_TRUE(varno::rootLinesAllMates(&s)) << "no line: nothing to search deeper for";
    varno::insertRootLine(&s, fakeMove(1), 511.0f, 512);
    EXPECT_TRUE(varno::rootLinesAllMates(&s));
    varno::insertRootLine(&s, fakeMove(2), 128.5f, 512);   // 128 when truncated: no mate
    EXPECT_FALSE(varno::rootLinesAllMates(&s));
    EXPECT_EQ(varno::insertRootLine(&s, fakeMove(3), -509.0f, 512), 2) << "below the threshold: no line";
    EXPECT_EQ(rankedFroms(s), (std::vector<int>{1, 2}));
    varno::beginRootLines(&s);
    varno::insertRootLine(&s, fakeMove(1), 511.0f, 768);
    varno::insertRootLine(&s, fakeMove(3), -509.0f, 768);
    EXPECT_TRUE(varno::rootLinesAllMates(&s));
}

// An iteration cut short reports its own lines first, then the last complete
// iteration's lines of the moves it has not ranked yet.
TEST(RootLines, FinalLinesFillUpFromTheLastCompleteIteration) {
    // A record of its own, as a search builds it.
    varno::SearchRecord s = recordWanting(3);
    varno::beginRootLines(&s);
    varno::insertRootLine(&s, fakeMove(1), 0.5f, 512);
    varno::insertRootLine(&s, fakeMove(2), 0.2f, 512);
    varno::insertRootLine(&s, fakeMove(3), 0.7f, 512);
    varno::completeRootLines(&s);
    varno::beginRootLines(&s);
    varno::insertRootLine(&s, fakeMove(1), 0.6f, 768);

    RootLine lines[varno::MAX_ROOT_LINES];
    ASSERT_EQ(varno::finalRootLines(&s, lines), 3);
    EXPECT_EQ(lines[0].move.from / 4, 1);
    EXPECT_EQ(lines[0].score, 0.6f);
    EXPECT_EQ(lines[0].depth, 768);
    EXPECT_EQ(lines[1].move.from / 4, 3);
    EXPECT_EQ(lines[1].depth, 512);
    EXPECT_EQ(lines[2].move.from / 4, 2);

    // A new search forgets the lines of the last one.
    s = recordWanting(3);
    EXPECT_EQ(varno::finalRootLines(&s, lines), 0);
}

// --- The choice of a weaker level ---------------------------------------------------

std::vector<double> randomUnits;
size_t randomNext;
uint64_t scriptedRandom() {
    const double u = randomUnits[randomNext++ % randomUnits.size()];
    return static_cast<uint64_t>(u * 9007199254740992.0) << 11;
}

struct ChoiceCase {
    const char* name;
    std::vector<float> scores;
    float margin;
    std::vector<double> units;   // the random numbers, one per line
    int chosen;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class Choice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(Choice, PlaysTheLineWithTheHighestPushedScore) {
    const ChoiceCase& c = GetParam();
    std::vector<RootLine> lines;
    for (size_t i = 0; i < c.scores.size(); i++) lines.push_back(RootLine{fakeMove(static_cast<int>(i) + 1), c.scores[i], 512});
    randomUnits = c.units;
    randomNext = 0;
    EXPECT_EQ(varno::chooseLineAtRandom(lines.data(), static_cast<int>(lines.size()), c.margin, scriptedRandom),
              c.chosen);
}

INSTANTIATE_TEST_SUITE_P(
    RootLines, Choice,
    testing::Values(
        ChoiceCase{"NoMarginPlaysTheBest", {0.5f, 0.45f}, 0.0f, {0.0, 0.99}, 0},
        ChoiceCase{"OneLine", {0.5f}, 1.0f, {0.0}, 0},
        ChoiceCase{"CloseSecondPushedPast", {0.5f, 0.3f, -1.0f}, 0.5f, {0.0, 0.9, 0.99}, 1},
        ChoiceCase{"CloseSecondNotPushedFarEnough", {0.5f, 0.3f, -1.0f}, 0.5f, {0.5, 0.8, 0.99}, 0},
        ChoiceCase{"ThirdOfFour", {0.5f, 0.4f, 0.35f, 0.3f}, 0.5f, {0.1, 0.1, 0.9, 0.5}, 2},
        // A line more than the margin below the best never wins.
        ChoiceCase{"FarBelowNever", {0.5f, -0.6f}, 1.0f, {0.0, 0.9999999}, 0},
        // Lines from the book of an iteration cut short need not be in order.
        ChoiceCase{"UnorderedLines", {0.2f, 0.6f}, 0.1f, {0.99, 0.0}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RootLines, LevelRandomIsNotConstant) {
    std::set<uint64_t> seen;
    for (int i = 0; i < 16; i++) seen.insert(varno::levelRandom());
    EXPECT_EQ(seen.size(), 16u);
}

// --- Whole searches -------------------------------------------------------------------

void prepareRoot(const char* fen) {
    prepareSearch(fen);
    varno::bookDisabled = true;
    varno::mainSearch.previousBestScore = 0.0f;
}

std::vector<RootLine> finalLines() {
    RootLine lines[varno::MAX_ROOT_LINES];
    const int count = varno::finalRootLines(&varno::mainSearch, lines);
    return std::vector<RootLine>(lines, lines + count);
}

// The lines are distinct legal moves, best first, the first the best move.
void expectWellFormedLines(const std::vector<RootLine>& lines) {
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(sameMove(lines[0].move, varno::mainSearch.bestMove));
    EXPECT_EQ(lines[0].score, varno::mainSearch.bestScore);
    std::set<std::string> moves;
    for (size_t i = 0; i < lines.size(); i++) {
        EXPECT_TRUE(varno::moveKeepsKingSafe(P(), lines[i].move)) << coordinate(lines[i].move);
        moves.insert(coordinate(lines[i].move));
        if (i > 0) {
            EXPECT_GE(lines[i - 1].score, lines[i].score) << i;
        }
    }
    EXPECT_EQ(moves.size(), lines.size());
}

TEST(RootLinesSearch, TheMateFirstThenTheNextBest) {
    RootOptionsGuard guard;
    prepareRoot(BACK_RANK);
    varno::mainSearch.options.lines = 3;
    iterate(4 * 256);
    const std::vector<RootLine> lines = finalLines();
    ASSERT_EQ(lines.size(), 3u);
    expectWellFormedLines(lines);
    EXPECT_EQ(coordinate(lines[0].move), "a1a8");
    EXPECT_EQ(lines[0].score, 512.0f);
    // Past the mate the others get an exact score of their own.
    EXPECT_LT(lines[1].score, 128.0f);
    EXPECT_GT(lines[1].score, 1.0f) << "a rook up";
    EXPECT_EQ(varno::reportedDepth(&varno::mainSearch) / 256, 4) << "a mate in the first line alone does not end the search";
}

// More lines than moves: every legal move is a line, the illegal ones none.
TEST(RootLinesSearch, NoMoreLinesThanLegalMoves) {
    RootOptionsGuard guard;
    // The king in check from the rook next to it, the pawn in its way:
    // taking the rook is the one legal move.
    prepareRoot("7k/8/8/8/8/8/P7/Kr6 w - -");
    varno::mainSearch.options.lines = 5;
    iterate(3 * 256);
    const std::vector<RootLine> lines = finalLines();
    EXPECT_EQ(lines.size(), 1u) << "only Kxb1 is legal";
    prepareRoot("7k/8/8/8/8/8/8/K6r w - -");
    varno::mainSearch.options.lines = 5;
    iterate(3 * 256);
    const std::vector<RootLine> two = finalLines();
    EXPECT_EQ(two.size(), 2u) << "a2 and b2";
    expectWellFormedLines(two);
}

// With all moves as lines every move has its exact score: the best of them
// is the single line's best, with its score.
TEST(RootLinesSearch, FirstLineAgreesWithTheSingleLine) {
    RootOptionsGuard guard;
    for (const char* fen : {BACK_RANK, "8/8/4k3/8/2P5/8/3K4/8 w - -", MIDDLEGAME}) {
        prepareRoot(fen);
        iterate(4 * 256);
        const std::string single = coordinate(varno::mainSearch.bestMove);
        const float singleScore = varno::mainSearch.bestScore;
        prepareRoot(fen);
        varno::mainSearch.options.lines = varno::MAX_ROOT_LINES;
        iterate(4 * 256);
        const std::vector<RootLine> lines = finalLines();
        expectWellFormedLines(lines);
        EXPECT_EQ(static_cast<ptrdiff_t>(lines.size()), varno::rootMovesEnd - varno::rootMoves -
                  std::count_if(varno::rootMoves, varno::rootMovesEnd,
                                [](const varno::Move& m) { return !varno::moveKeepsKingSafe(P(), m); }))
            << fen;
        EXPECT_EQ(coordinate(lines[0].move), single) << fen;
        EXPECT_EQ(lines[0].score, singleScore) << fen;
    }
}

struct RestrictCase {
    const char* name;
    const char* fen;
    std::vector<const char*> searchMoves;
    const char* best;
};

void PrintTo(const RestrictCase& c, std::ostream* os) { *os << c.name; }

class RestrictedRoot : public testing::TestWithParam<RestrictCase> {};

TEST_P(RestrictedRoot, PlaysOnlyAListedMove) {
    const RestrictCase& c = GetParam();
    RootOptionsGuard guard;
    prepareRoot(c.fen);
    for (const char* text : c.searchMoves)
        varno::mainSearch.options.searchMoves[varno::mainSearch.options.searchMoveCount++] = findMove(text);
    varno::mainSearch.options.lines = varno::MAX_ROOT_LINES;
    iterate(4 * 256);
    EXPECT_EQ(coordinate(varno::mainSearch.bestMove), c.best);
    // Every listed move is a line, and nothing else is.
    std::set<std::string> lines, listed(c.searchMoves.begin(), c.searchMoves.end());
    for (const RootLine& line : finalLines()) lines.insert(coordinate(line.move));
    if (!listed.empty()) {
        EXPECT_EQ(lines, listed);
    }
}

INSTANTIATE_TEST_SUITE_P(
    RootLines, RestrictedRoot,
    testing::Values(RestrictCase{"MateNotListed", BACK_RANK, {"g1f1", "a1a2"}, "g1f1"},
                    RestrictCase{"MateListed", BACK_RANK, {"g1f1", "a1a8"}, "a1a8"},
                    RestrictCase{"OneMove", MIDDLEGAME, {"h2h4"}, "h2h4"},
                    RestrictCase{"NoneListedSearchesAll", BACK_RANK, {}, "a1a8"}),
    [](const auto& info) { return std::string(info.param.name); });

// One legal move ends the search at once; one chosen move is analysed to
// the depth asked for.
TEST(RootLinesSearch, OneChosenMoveIsSearchedDeep) {
    RootOptionsGuard guard;
    prepareRoot(MIDDLEGAME);
    varno::mainSearch.options.searchMoves[0] = findMove("h2h4");
    varno::mainSearch.options.searchMoveCount = 1;
    iterate(5 * 256);
    EXPECT_EQ(varno::reportedDepth(&varno::mainSearch) / 256, 5);
    EXPECT_EQ(varno::mainSearch.rootMoveCount, 1);
}

// The book answers only with a listed move; without one, the search does.
TEST(RootLinesSearch, BookMovesAreRestrictedToo) {
    RootOptionsGuard guard;
    prepareRoot(varno::START_FEN);
    // A book of the positions after 1. e4 and 1. d4 (keys XOR the mover).
    std::vector<varno::BookEntry> entries;
    for (const char* text : {"e2e4", "d2d4"}) {
        play(findMove(text));
        const uint64_t key = P()->keys.hashKey ^ 1u;
        takeBack();
        entries.push_back(varno::BookEntry{static_cast<uint32_t>(key), static_cast<uint32_t>(key >> 32), 0.3f, 0});
    }
    std::sort(entries.begin(), entries.end(), [](const varno::BookEntry& a, const varno::BookEntry& b) {
        return varno::compareBookEntries(&a, &b) < 0;
    });
    varno::BookEntry* const savedBook = varno::book;
    const int64_t savedCount = varno::bookCount;
    varno::book = entries.data();
    varno::bookCount = static_cast<int64_t>(entries.size());
    varno::bookDisabled = false;
    for (const auto& [listed, played, searched] :
         {std::tuple{"d2d4", "d2d4", false}, std::tuple{"h2h4", "h2h4", true}}) {
        prepareRoot(varno::START_FEN);
        varno::bookDisabled = false;
        varno::mainSearch.options.searchMoves[0] = findMove(listed);
        varno::mainSearch.options.searchMoveCount = 1;
        iterate(3 * 256);
        EXPECT_EQ(coordinate(varno::mainSearch.bestMove), played);
        EXPECT_EQ(varno::mainSearch.moves + varno::mainSearch.qMoves > 0, searched) << listed;
    }
    varno::book = savedBook;
    varno::bookCount = savedCount;
    varno::bookDisabled = true;
}

// The search stops at the budget, as deterministic as a fixed depth: the
// same node count and move each time.
TEST(RootLinesSearch, NodeBudgetStopsTheSearchThere) {
    RootOptionsGuard guard;
    varno_test::initEngineOnce();   // the caches exist before they are wiped
    for (uint64_t budget : {300u, 5000u, 100000u}) {
        uint64_t nodes[2];
        std::string best[2];
        for (int run = 0; run < 2; run++) {
            // Both runs cold: the evaluation caches keep what earlier
            // searches left, and their pawn entries do not key the kings.
            for (varno::TableDescriptor* t : {&varno::pawnCacheTable, &varno::whitePieceCacheTable,
                                              &varno::blackPieceCacheTable})
                std::memset(t->storage, 0, t->byteSize);
            prepareRoot(MIDDLEGAME);
            varno::RootOptions options = varno::DEFAULT_ROOT_OPTIONS;
            options.nodeBudget = budget;
            varno::beginSearch(options);
            iterate(FULL_DEPTH);
            nodes[run] = varno::mainSearch.moves + varno::mainSearch.qMoves;
            best[run] = coordinate(varno::mainSearch.bestMove);
            EXPECT_TRUE(varno::mainSearch.stopped);
            EXPECT_GE(nodes[run], budget);
            // Past it only the quiescence search under way goes on (a few
            // thousand nodes at most in this position full of captures).
            EXPECT_LT(nodes[run], budget + 3000);
            EXPECT_TRUE(varno::moveKeepsKingSafe(P(), varno::mainSearch.bestMove)) << best[run];
        }
        EXPECT_EQ(nodes[0], nodes[1]);
        EXPECT_EQ(best[0], best[1]);
    }
    // Without a budget the same search runs on.
    prepareRoot(MIDDLEGAME);
    iterate(6 * 256);
    EXPECT_GT(varno::mainSearch.moves + varno::mainSearch.qMoves, 100000u);
    EXPECT_FALSE(varno::mainSearch.stopped);
}

// A weaker level plays one of its lines, never one more than the margin
// below the best line, and over many searches not always the best.
TEST(RootLinesSearch, WeakerChoiceStaysWithinTheMargin) {
    RootOptionsGuard guard;
    std::set<std::string> played;
    for (int run = 0; run < 24; run++) {
        prepareRoot(varno::START_FEN);
        varno::mainSearch.options.lines = 4;
        varno::mainSearch.options.choiceMargin = 0.5f;
        iterate(3 * 256);
        const std::vector<RootLine> lines = finalLines();
        ASSERT_EQ(lines.size(), 4u);
        float best = lines[0].score;
        bool amongLines = false;
        for (const RootLine& line : lines) {
            if (line.score > best) best = line.score;
            amongLines |= sameMove(line.move, varno::mainSearch.bestMove);
        }
        EXPECT_TRUE(amongLines);
        EXPECT_GE(varno::mainSearch.bestScore, best - 0.5f);
        played.insert(coordinate(varno::mainSearch.bestMove));
    }
    EXPECT_GT(played.size(), 1u) << "24 searches, always the same move";
}

}  // namespace
