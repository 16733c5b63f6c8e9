// Root preprocessing: the piece-square tables are rebuilt from scratch for
// the game position whenever it changes and at every search start.  What is
// cheap to decide once about the root (phase, pawn structure, kings,
// material balance) is folded into the tables, so that the search scores
// positions by table sums plus the cached terms of evaluatePosition.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "eval/base_tables.h"
#include "eval/eval.h"
#include "eval/root_terms.h"

namespace varno {

bool evalFileEnabled = true;

namespace {

// Census weights (pawns count 1 here) by piece index 0..6.
constexpr int CENSUS_WEIGHT[7] = {0, 5, 3, 9, 3, 1, 0};

struct Census {
    int white[7], black[7];      // piece counts by piece index
    int total, diff;             // census material, sum and White minus Black
};

Census takeCensus(const Position* pos) {
    Census c{};
    int wMat = 0, bMat = 0;
    for (int k = ROOK; k <= KING; k++) {
        c.white[k] = pos->pieceLists[6 + k].count;
        c.black[k] = pos->pieceLists[6 - k].count;
        wMat += CENSUS_WEIGHT[k] * c.white[k];
        bMat += CENSUS_WEIGHT[k] * c.black[k];
    }
    c.total = wMat + bMat;
    c.diff = wMat - bMat;
    return c;
}

bool onBoard(const Census& c, int kind) { return c.white[kind] + c.black[kind] > 0; }

// Bare kings, a lone minor piece, or minor against minor without pawns:
// nothing to build, the previous tables stay.
bool nothingToPlay(const Census& c) {
    bool minor = onBoard(c, BISHOP) || onBoard(c, KNIGHT);
    if (c.total == 0) return true;
    if (c.total == 3 && minor) return true;
    return c.total == 6 && c.diff == 0 && !onBoard(c, PAWN);
}

// Without pawns the king tables become mating tables.  Bishop and knight
// against a bare king drive the weak king towards a corner that the
// bishop's colour can cover.
void buildKbnkTables(Position* pos, const Census& c) {
    bool whiteWeaker = c.diff < 0;
    int strong = whiteWeaker ? -KING : KING, weak = -strong;
    int bishopCode = pos->pieceLists[(whiteWeaker ? -BISHOP : BISHOP) + 6].squares[0];
    int bf = fileOf(bishopCode);
    int br = whiteWeaker ? rankOf(bishopCode) : 7 - rankOf(bishopCode);
    int d = 2 - (bf ^ br);
    for (int rank = 0; rank < 8; rank++)
        for (int f = 0; f < 8; f++) {
            int r = whiteWeaker ? rank : 7 - rank;
            float strongPenalty = static_cast<float>(std::abs(f + r * d)) / 128.0f;
            float weakPenalty = static_cast<float>(3 * (std::abs(7 - 2 * f) + std::abs(7 - 2 * r))) / 128.0f;
            tableEntry(pos, strong, rank, f) = strong > 0 ? -strongPenalty : strongPenalty;
            tableEntry(pos, weak, rank, f) = weak > 0 ? -weakPenalty : weakPenalty;
        }
}

// Any other pawnless ending: the weaker side (or either side at equal
// material, which then favours Black's tables) is kept out of the corners.
void buildPawnlessKingTables(Position* pos, const Census& c) {
    int whiteScale = c.diff <= 0 ? 3 : 1, blackScale = c.diff <= 0 ? 1 : 3;
    for (int r = 0; r < 8; r++)
        for (int f = 0; f < 8; f++) {
            int dist = std::abs(7 - 2 * f) + std::abs(7 - 2 * r);
            tableEntry(pos, KING, r, f) = static_cast<float>(-whiteScale * dist) / 128.0f;
            tableEntry(pos, -KING, r, f) = static_cast<float>(blackScale * dist) / 128.0f;
        }
}

// With more material, every piece is worth a little less to the side ahead
// and more to the side behind, so trading pieces pays; the base score gains
// the same amount per piece so that the root's own score does not move.
void addTradeIncentive(Position* pos, const Census& c) {
    if (c.diff == 0) return;
    float t = std::clamp(static_cast<float>(c.diff) / 8.0f, -0.25f, 0.25f);
    for (int k = ROOK; k <= KNIGHT; k++)
        for (int sq = 0; sq < 128; sq += 16)
            for (int f = 0; f < 8; f++) {
                pos->pst[6 + k][sq + f] -= t;
                pos->pst[6 - k][sq + f] -= t;
            }
    float& base = pos->undoTop->move.score;
    for (int k = ROOK; k <= KNIGHT; k++)
        for (int n = c.white[k] + c.black[k]; n > 0; n--) base += t;
}

// Entries become multiples of 1/64 pawn, halfway cases to even.
void roundTables(Position* pos) {
    for (int p = -KING; p <= KING; p++) {
        if (p == 0) continue;
        for (int sq = 0; sq < 128; sq += 16)
            for (int f = 0; f < 8; f++) {
                float& e = pos->pst[p + 6][sq + f];
                e = std::nearbyint(e * 64.0f) / 64.0f;
            }
    }
}

void addPieceEntries(Position* pos) {
    float& base = pos->undoTop->move.score;
    for (int p = -KING; p <= KING; p++) {
        const PieceList& list = pos->pieceLists[p + 6];
        for (int i = 0; i < list.count; i++) base += pos->pst[p + 6][squareNumber(list.squares[i])];
    }
}

}  // namespace

void buildPieceTable(Position* pos, int kind, const int8_t middlegameTable[8][8],
                     const int8_t endgameTable[8][8], float value) {
    int m = phaseIndex(pos->nonPawnMaterial);
    float mw = middlegameWeight[m], ew = endgameWeight[m];
    for (int r = 0; r < 8; r++)
        for (int f = 0; f < 8; f++) {
            float white = (mw * middlegameTable[7 - r][f] + ew * endgameTable[7 - r][f]) / 64;
            float black = (mw * middlegameTable[r][f] + ew * endgameTable[r][f]) / 64;
            tableEntry(pos, kind, r, f) = value + white;
            tableEntry(pos, -kind, r, f) = -value - black;
        }
}

void preprocessRoot(Position* pos) {
    pos->undoTop->move.score = 0.0f;
    Census c = takeCensus(pos);
    if (nothingToPlay(c)) return;

    buildPieceTable(pos, ROOK, baseRook, baseRook, 5.0f);
    buildPieceTable(pos, BISHOP, baseBishop, baseBishop, 3.0f);
    buildPieceTable(pos, KNIGHT, baseKnight, baseKnight, 2.75f);
    buildPieceTable(pos, QUEEN, baseQueen, baseQueen, 9.0f);
    buildPieceTable(pos, KING, baseKingMiddlegame, baseKingEndgame, 0.0f);
    buildPieceTable(pos, PAWN, basePawnMiddlegame, basePawnEndgame, 0.875f);

    if (!onBoard(c, PAWN)) {
        bool kbnk = c.total == 6 && std::abs(c.diff) == 6 && onBoard(c, BISHOP) && onBoard(c, KNIGHT);
        if (kbnk) buildKbnkTables(pos, c);
        else buildPawnlessKingTables(pos, c);
    } else {
        addPawnStructureTerms(pos);
        addPieceSquareTerms(pos);
    }

    addTradeIncentive(pos, c);
    roundTables(pos);
    addPieceEntries(pos);
    if (evalFileEnabled) writeEvalFile(pos);
}

}  // namespace varno
