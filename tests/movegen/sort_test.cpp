// Move list sorting: the five best in order, the rest only partitioned.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "movegen/movegen.h"
#include "position/position.h"


#include "movegen_util.h"

using namespace movegen_test;

namespace {

// Builds one record per score, with from, to and kind derived from the index, so a test can tell
// which input a record came from and whether its fields moved together. Index 3 gives from 3, to
// 12 and kind 3. The kind is a uint8_t, so it equals from only in lists of up to 256 entries.
std::vector<Move> withScores(const std::vector<float>& scores) {
    std::vector<Move> list;
    for (size_t i = 0; i < scores.size(); ++i) {
        Move m{};
        m.score = scores[i];
        m.from = static_cast<int>(i);           // identifies the record
        m.to = static_cast<int>(i) * 4;
        m.kind = static_cast<uint8_t>(i);
        list.push_back(m);
    }
    return list;
}

std::vector<float> scoresOf(const std::vector<Move>& list) {
    std::vector<float> out;
    for (const Move& m : list) out.push_back(m.score);
    return out;
}

struct SortCase {
    int side;                   // 0: sortAscending alone, 2: sortDescending alone
    std::vector<float> in;
    std::vector<float> out;
};

class SortTest : public ::testing::TestWithParam<SortCase> {};

TEST_P(SortTest, Result) {
    const SortCase& c = GetParam();
    std::vector<Move> list = withScores(c.in);
    Move* const end = list.data() + list.size();
    // Clamped to the list, as some examples have only one, two or three entries and five places
    // past the start would lie beyond the end.
    Move* const orderedEnd = list.data() + std::min<size_t>(varno::SORTED_MOVES, list.size());
    if (c.side == 0)
        varno::sortAscending(list.data(), end, orderedEnd);
    else if (c.side == 2)
        varno::sortDescending(list.data(), end, orderedEnd);
    else
        varno::sortMoves(list.data(), end, c.side, varno::SORTED_MOVES);
    EXPECT_EQ(scoresOf(list), c.out);
    // Records travel whole.
    for (const Move& m : list) {
        EXPECT_EQ(m.score, c.in[m.from]);
        EXPECT_EQ(m.to, m.from * 4);
        EXPECT_EQ(m.kind, m.from);
    }
}

// The examples compare the whole list, the unsorted tail included. In the last one 20, 16, 15, 14,
// 13 are in order and the fifteen others stand as the partitioning leaves them, so a sort that
// partitions differently fails it even with the right five in front.
INSTANTIATE_TEST_SUITE_P(
    Examples, SortTest,
    ::testing::Values(
        SortCase{0, {3, 1, 2}, {1, 2, 3}},
        SortCase{2, {3, 1, 2}, {3, 2, 1}},
        SortCase{-1, {3, 9, 1, 7, 5, 8, 2, 6, 4, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        SortCase{1, {1, 2}, {2, 1}},
        SortCase{-1, {2, 1}, {1, 2}},
        SortCase{1, {5}, {5}},
        SortCase{1,
                 {3, 9, 1, 7, 5, 8, 2, 6, 4, 0, 11, 12, 10, 13, 14, -1, -2, 20, 15, 16},
                 {20, 16, 15, 14, 13, 8, 7, 6, 4, 9, 11, 12, 10, 5, 3, -1, -2, 2, 1, 0}}));

// Equal scores: a fixed permutation, nothing lost or duplicated.
TEST(Sort, EqualScoresPermuteFixedly) {
    for (int side : {1, -1}) {
        std::vector<Move> list = withScores({1, 1, 1, 1, 1, 1});
        varno::sortMoves(list.data(), list.data() + 6, side, varno::SORTED_MOVES);
        std::string order;
        // Letters name input places: EDFACB means that places 4, 3, 5, 0, 2, 1 came out in that
        // order, and both directions must give it.
        for (const Move& m : list) order += static_cast<char>('A' + m.from);
        EXPECT_EQ(order, "EDFACB") << side;
    }
}

TEST(Sort, EmptyRangeIsLeftAlone) {
    std::vector<Move> list = withScores({4, 2});
    varno::sortMoves(list.data() + 1, list.data() + 1, 1, varno::SORTED_MOVES);
    EXPECT_EQ(scoresOf(list), (std::vector<float>{4, 2}));
}

// The first five entries are the five best in order and no later entry is
// better than the fifth, on generated lists of real positions.
TEST(Sort, FiveBestFirstOnPlayouts) {
    forEachPlayoutPosition(1, 40, [&] {
        std::vector<Move> list = generate();
        if (list.size() < 2) return;
        const int side = pos()->sideToMove;
        std::vector<Move> sorted = list;
        varno::sortMoves(sorted.data(), sorted.data() + sorted.size(), side, varno::SORTED_MOVES);
        std::vector<float> all = scoresOf(list);
        std::sort(all.begin(), all.end());
        if (side > 0) std::reverse(all.begin(), all.end());
        // Lists of up to five moves are checked whole; the loop over the rest then does not run.
        const size_t front = std::min<size_t>(5, sorted.size());
        for (size_t i = 0; i < front; ++i) ASSERT_EQ(sorted[i].score, all[i]);
        for (size_t i = front; i < sorted.size(); ++i)
            ASSERT_TRUE(side > 0 ? sorted[i].score <= sorted[front - 1].score
                                 : sorted[i].score >= sorted[front - 1].score);
        // The tail was only compared with the last ordered score, so a score lost or doubled there
        // would pass; sorting the result again and comparing it with all rules that out.
        std::vector<float> again = scoresOf(sorted);
        std::sort(again.begin(), again.end());
        if (side > 0) std::reverse(again.begin(), again.end());
        ASSERT_EQ(again, all);
    });
}

}  // namespace
