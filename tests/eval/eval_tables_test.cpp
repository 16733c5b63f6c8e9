// The start-up tables: phase weights, king-attack scale and the proximity
// tables.
#include <gtest/gtest.h>

#include <cstdlib>

#include "eval/eval.h"
#include "position/position.h"
#include "test_support.h"

using namespace varno;

namespace {

// Checks lookup tables that the evaluation reads by index: phase weights by material, an attack
// scale by attack sum, and king proximity by piece kind and displacement. The fixture runs the
// engine's set-up once for the whole suite, and the tests then only read the shared global tables,
// so their order does not matter. Expected values are written out as literals, and loops check
// shape, such as monotonic growth, symmetry and bounds.
class EvalTables : public ::testing::Test {
protected:
    static void SetUpTestSuite() { varno_test::initEngineOnce(); }
};

TEST_F(EvalTables, PhaseWeightsStepFromEndgameToMiddlegame) {
    EXPECT_EQ(middlegameWeight[30], 0.5f);
    EXPECT_EQ(endgameWeight[30], 0.5f);
    EXPECT_EQ(middlegameWeight[62], 1.0f);
    EXPECT_EQ(endgameWeight[62], 0.0f);
    EXPECT_EQ(middlegameWeight[0], 0.0f);
    EXPECT_EQ(endgameWeight[0], 1.0f);
    EXPECT_EQ(middlegameWeight[255], 1.0f);
    // The sampled points mirror each other around 30, where both weights are one half: 27 and 33
    // give 0.0789 and 0.9211, which add up to 1.
    EXPECT_NEAR(middlegameWeight[23], 0.0005f, 0.00005f);
    EXPECT_NEAR(middlegameWeight[27], 0.0789f, 0.00005f);
    EXPECT_NEAR(middlegameWeight[33], 0.9211f, 0.00005f);
    EXPECT_NEAR(middlegameWeight[37], 0.9995f, 0.00005f);
    for (int m = 1; m < PHASE_ENTRIES; m++) EXPECT_GE(middlegameWeight[m], middlegameWeight[m - 1]) << m;
}

TEST_F(EvalTables, PhaseIndexStaysInsideTheTables) {
    EXPECT_EQ(phaseIndex(62), 62);
    EXPECT_EQ(phaseIndex(255), 255);
    // Material past the last entry is clamped to 255 and negative material to 0, so the result can
    // index the weight tables directly.
    EXPECT_EQ(phaseIndex(256), 255);
    EXPECT_EQ(phaseIndex(1000), 255);
    EXPECT_EQ(phaseIndex(-3), 0);
}

TEST_F(EvalTables, AttackScaleValues) {
    const int expected[32] = {-95, -95, -94, -93, -92, -90, -87, -84, -79, -73, -66,
                              -58, -48, -37, -25, -13, 0,   14,  26,  38,  49,  59,
                              67,  74,  80,  85,  88,  91,  93,  94,  95,  96};
    for (int s = 0; s < 32; s++) EXPECT_EQ(attackScale[s], expected[s]) << "S=" << s;
    // From 32 on the scale is flat at 96, so larger attack sums gain nothing more.
    for (int s = 32; s < ATTACK_ENTRIES; s++) EXPECT_EQ(attackScale[s], 96) << "S=" << s;
}

struct ProximityRows {
    int kind;                    // piece index 1..4
    int rank0[15], rank1[15];    // drank 0 and 1, dfile -7..7
};

const ProximityRows PROXIMITY_ROWS[] = {
    {ROOK, {0, 2, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 2, 0}, {0, 0, 2, 3, 3, 3, 3, 4, 3, 3, 3, 3, 2, 0, 0}},
    {BISHOP, {0, 0, 0, 1, 2, 3, 4, 4, 4, 3, 2, 1, 0, 0, 0}, {0, 0, 0, 2, 3, 4, 4, 4, 4, 4, 3, 2, 0, 0, 0}},
    {QUEEN, {1, 3, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 3, 1}, {0, 1, 3, 4, 4, 5, 5, 5, 5, 5, 4, 4, 3, 1, 0}},
    {KNIGHT, {0, 0, 1, 2, 4, 4, 4, 3, 4, 4, 4, 2, 1, 0, 0}, {0, 0, 1, 2, 3, 3, 4, 4, 4, 3, 3, 2, 1, 0, 0}},
};

TEST_F(EvalTables, ProximityCheckRows) {
    for (const auto& row : PROXIMITY_ROWS)
        for (int df = -7; df <= 7; df++) {
            // Displacements from -7 to 7 are shifted by 7 to become indices 0 to 14, so row 7 is
            // the king's own rank and row 8 the next one.
            EXPECT_EQ(kingProximity[row.kind - 1][7][df + 7], row.rank0[df + 7]) << row.kind << " df=" << df;
            EXPECT_EQ(kingProximity[row.kind - 1][8][df + 7], row.rank1[df + 7]) << row.kind << " df=" << df;
        }
}

TEST_F(EvalTables, ProximityIsSymmetricAndBounded) {
    for (int k = 0; k < 4; k++)
        for (int dr = -7; dr <= 7; dr++)
            for (int df = -7; df <= 7; df++) {
                int v = kingProximity[k][dr + 7][df + 7];
                EXPECT_EQ(v, kingProximity[k][-dr + 7][df + 7]);
                EXPECT_EQ(v, kingProximity[k][dr + 7][-df + 7]);
                // Swapping rank and file distance must not change the value, so a table laid out
                // with its axes exchanged would read the same.
                EXPECT_EQ(v, kingProximity[k][df + 7][dr + 7]);
                EXPECT_GE(v, 0);
                EXPECT_LE(v, k == QUEEN - 1 ? 5 : 4);
                if (k == KNIGHT - 1 && (std::abs(dr) >= 6 || std::abs(df) >= 6)) {
                    EXPECT_EQ(v, 0);
                }
            }
    EXPECT_EQ(kingProximity[KNIGHT - 1][7][7], 3);
    // Rook on the king's file: 4 up to five squares away, 2 at six, 0 at seven.
    for (int d = 1; d <= 5; d++) EXPECT_EQ(kingProximity[ROOK - 1][7 + d][7], 4);
    EXPECT_EQ(kingProximity[ROOK - 1][13][7], 2);
    EXPECT_EQ(kingProximity[ROOK - 1][14][7], 0);
}

}  // namespace
