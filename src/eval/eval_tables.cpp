// Constant tables of the evaluation, computed once at start-up: the phase
// weights that blend middlegame and endgame values, the king-attack scale,
// and the proximity tables that say how dangerous a piece's square is to a
// king.  The formulas are evaluated here once so that preprocessing and the
// per-node evaluation only ever do lookups.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "eval/eval.h"

namespace varno {

float middlegameWeight[PHASE_ENTRIES];
float endgameWeight[PHASE_ENTRIES];
int32_t attackScale[ATTACK_ENTRIES];
int32_t kingProximity[4][15][PROXIMITY_ROW];

namespace {

constexpr int PROX_ROOK = 0, PROX_BISHOP = 1, PROX_QUEEN = 2, PROX_KNIGHT = 3;
constexpr int UNREACHABLE = 999;
constexpr int KNIGHT_REACH = 6;                 // breadth-first search window
constexpr int KNIGHT_SPAN = 2 * KNIGHT_REACH + 1;

int clampInt(int v, int lo, int hi) { return std::min(hi, std::max(lo, v)); }

// A smooth step centred on 30 points of non-pawn material: the middlegame
// weight reaches 1 at about 40 and 0 at about 20.
void initPhaseWeights() {
    for (int m = 0; m < PHASE_ENTRIES; m++) {
        double x = 0.333 * (m - 30);
        middlegameWeight[m] = static_cast<float>((std::erf(x) + 1.0) * 0.5);
        endgameWeight[m] = static_cast<float>(std::erf(x) * (-0.5) + 0.5);
    }
}

// Attack points below 16 count against the attacker, above 16 for it,
// saturating at +-96.  nearbyint rounds halfway cases to even.
void initAttackScale() {
    for (int s = 0; s < ATTACK_ENTRIES; s++)
        attackScale[s] = static_cast<int32_t>(std::nearbyint(std::erf(0.121 * (s - 16)) * 96.0 + 0.5));
}

// Knight distances of all displacements within +-6, by breadth-first search
// from (0, 0); [drank + 6][dfile + 6].
void knightDistances(int dist[KNIGHT_SPAN][KNIGHT_SPAN]) {
    static constexpr int JUMPS[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2},
                                        {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    for (int r = 0; r < KNIGHT_SPAN; r++)
        for (int f = 0; f < KNIGHT_SPAN; f++) dist[r][f] = UNREACHABLE;
    int queue[KNIGHT_SPAN * KNIGHT_SPAN][2];
    int head = 0, tail = 0;
    dist[KNIGHT_REACH][KNIGHT_REACH] = 0;
    queue[tail][0] = KNIGHT_REACH;
    queue[tail++][1] = KNIGHT_REACH;
    while (head < tail) {
        int r = queue[head][0], f = queue[head++][1];
        for (const auto& jump : JUMPS) {
            int nr = r + jump[0], nf = f + jump[1];
            if (nr < 0 || nr >= KNIGHT_SPAN || nf < 0 || nf >= KNIGHT_SPAN) continue;
            if (dist[nr][nf] != UNREACHABLE) continue;
            dist[nr][nf] = dist[r][f] + 1;
            queue[tail][0] = nr;
            queue[tail++][1] = nf;
        }
    }
}

// Sum of the knight distances of the nine displacements around (dr, df);
// anything outside the search window counts as unreachable, which zeroes the
// knight table at six or more ranks or files away.
int knightNeighbourhood(const int dist[KNIGHT_SPAN][KNIGHT_SPAN], int dr, int df) {
    int sum = 0;
    for (int i = -1; i <= 1; i++)
        for (int j = -1; j <= 1; j++) {
            int r = dr + i + KNIGHT_REACH, f = df + j + KNIGHT_REACH;
            bool inside = r >= 0 && r < KNIGHT_SPAN && f >= 0 && f < KNIGHT_SPAN;
            sum += inside ? dist[r][f] : UNREACHABLE;
        }
    return sum;
}

void initProximity() {
    int dist[KNIGHT_SPAN][KNIGHT_SPAN];
    knightDistances(dist);
    for (int dr = -7; dr <= 7; dr++)
        for (int df = -7; df <= 7; df++) {
            int a = std::abs(dr), b = std::abs(df);
            int d = std::max(a, b);
            int rookDistance = std::max(0, 2 * d - 9) + 2 * std::min(a, b);
            int bishopDistance = std::max(0, 2 * d - 8) + std::abs(a - b);
            int32_t* cell[4];
            for (int k = 0; k < 4; k++) cell[k] = &kingProximity[k][dr + 7][df + 7];
            *cell[PROX_ROOK] = clampInt(5 - rookDistance, 0, 4);
            *cell[PROX_BISHOP] = clampInt(5 - bishopDistance, 0, 4);
            *cell[PROX_QUEEN] = clampInt(std::max(6 - rookDistance, 6 - bishopDistance), 0, 5);
            *cell[PROX_KNIGHT] = clampInt(8 - knightNeighbourhood(dist, dr, df) / 4, 0, 4);
        }
}

}  // namespace

void initEvalTables() {
    initPhaseWeights();
    initAttackScale();
    initProximity();
}

}  // namespace varno
