// Pawn-structure score and king shelter, the terms the pawn cache stores.
// Both are computed only on a cache miss; the entry is keyed by pawnKey
// alone, so a later position with the same pawns and corner rooks reuses
// the shelter and king-support values of the position that filled it.
#include <algorithm>

#include "eval/eval.h"
#include "eval/pawn_files.h"

namespace varno {

namespace {

// 1/64 pawn.  doubledPenalty counts pawns of one colour on a file; eight
// pawns on one file (a set-up, never a game) read the entry for seven.
constexpr int doubledPenalty[8] = {0, 0, -12, -48, -96, -160, -224, -288};
constexpr int passedBonus[8] = {0, 92, 72, 54, 38, 24, 24, 0};
constexpr int connectedPassedBonus[8] = {0, 64, 32, 16, 0, 0, 0, 0};
constexpr int kingSupportBonus[8] = {0, 16, 16, 16, 8, 0, 0, 0};
constexpr int candidateBonus[8] = {0, 0, 36, 27, 18, 0, 0, 0};

int doubled(int count) { return doubledPenalty[std::min(count, 7)]; }

int whiteFileScore(const PawnFiles& pf, int f, int king, bool* passed) {
    int F = f + 1, score = doubled(pf.wCount[F]);
    int low = pf.wLow[F], high = pf.wHigh[F];
    if (low < pf.wLow[F - 1] && low < pf.wLow[F + 1]) score -= pf.bCount[F] == 0 ? 16 : 8;
    if (high <= pf.bHigh[F]) return score;
    if (high >= pf.bHigh[F - 1] && high >= pf.bHigh[F + 1]) {
        int u = 7 - high;
        score += passedBonus[u];
        if (passed[F - 1]) score += connectedPassedBonus[u];
        passed[F] = true;
        int kingFile = fileOf(king);
        if (kingFile >= f - 1 && kingFile <= f + 1 && rankOf(king) >= high) score += kingSupportBonus[u];
        return score;
    }
    int enemies = (pf.bHigh[F - 1] > high) + (pf.bHigh[F + 1] > high);
    int friends = (pf.wLow[F - 1] < pf.bHigh[F - 1] - 1) + (pf.wLow[F + 1] < pf.bHigh[F + 1] - 1);
    if (enemies <= friends) score += candidateBonus[high];
    return score;
}

int blackFileScore(const PawnFiles& pf, int f, int king, bool* passed) {
    int F = f + 1, score = -doubled(pf.bCount[F]);
    int low = pf.bLow[F], high = pf.bHigh[F];
    if (high > pf.bHigh[F - 1] && high > pf.bHigh[F + 1]) score += pf.wCount[F] == 0 ? 16 : 8;
    if (low >= pf.wLow[F]) return score;
    if (low <= pf.wLow[F - 1] && low <= pf.wLow[F + 1]) {
        int u = low;
        score -= passedBonus[u];
        if (passed[F - 1]) score -= connectedPassedBonus[u];
        passed[F] = true;
        int kingFile = fileOf(king);
        if (kingFile >= f - 1 && kingFile <= f + 1 && rankOf(king) <= low) score -= kingSupportBonus[u];
        return score;
    }
    int enemies = (pf.wLow[F - 1] < low) + (pf.wLow[F + 1] < low);
    int friends = (pf.bHigh[F - 1] >= pf.wLow[F - 1]) + (pf.bHigh[F + 1] >= pf.wLow[F + 1]);
    if (enemies <= friends) score -= candidateBonus[low];
    return score;
}

bool hasPiece(const Position* pos, int file, int rank, int piece) {
    return pieceAt(pos, squareCode(file, rank)) == piece;
}

// Pawns of the given colour on three files of one rank.
int wingPawns(const Position* pos, int firstFile, int rank, int pawn) {
    return hasPiece(pos, firstFile, rank, pawn) + hasPiece(pos, firstFile + 1, rank, pawn) +
           hasPiece(pos, firstFile + 2, rank, pawn);
}

// A king that has walked into its corner in front of its own rook keeps
// that rook shut in while the rook's file still has a pawn of its side.
bool rookTrapped(const Position* pos, int side, const PawnFiles& pf, int king) {
    int rook = side * ROOK, home = side > 0 ? 0 : 7;
    const int* count = side > 0 ? pf.wCount : pf.bCount;
    auto shut = [&](int file) { return hasPiece(pos, file, home, rook) && count[file + 1] > 0; };
    if (rankOf(king) != home) return false;
    switch (fileOf(king)) {
        case 6: return shut(7);
        case 5: return shut(7) || shut(6);
        case 1: return shut(0);
        case 2: return shut(0) || shut(1);
        default: return false;
    }
}

// Shelter for the side's own king, from that side's point of view.  While
// the side may castle, the shelter is that of the wing it will castle to;
// Chess960 castling puts the king on the same squares (c or g file) as
// standard castling, so the same pawns shelter it and the term reads the
// rights alike in both kinds of chess, wherever the king starts.
int kingShelter(const Position* pos, const PawnFiles& pf, int side) {
    int pawn = side * PAWN;
    int second = side > 0 ? 1 : 6, third = side > 0 ? 2 : 5;
    int rights = pos->castling & (side > 0 ? 3 : 12), kingRight = side > 0 ? 2 : 8;
    if (rights) {
        int q = 2 * wingPawns(pos, 0, second, pawn) + wingPawns(pos, 0, third, pawn);
        int k = 2 * wingPawns(pos, 5, second, pawn) + wingPawns(pos, 5, third, pawn);
        int used = (k >= q && (pos->castling & kingRight)) ? k : q;
        return (used - 6) * 10;
    }
    int king = kingSquare(pos, side), kingFile = fileOf(king);
    bool trapped = rookTrapped(pos, side, pf, king);
    const int* own = side > 0 ? pf.wCount : pf.bCount;
    const int* enemy = side > 0 ? pf.bCount : pf.wCount;
    int value = own[kingFile + 1] > 0 ? (trapped ? -92 : -60) : (trapped ? -132 : -100);
    if (enemy[kingFile + 1] == 0) value -= 20;
    if (kingFile <= 2 || kingFile >= 5) {
        int wing = kingFile <= 2 ? 0 : 5;
        value += 40 * wingPawns(pos, wing, second, pawn) + 20 * wingPawns(pos, wing, third, pawn);
    }
    return value;
}

}  // namespace

static int structureScore(const Position* pos, const PawnFiles& pf) {
    bool whitePassed[10] = {}, blackPassed[10] = {};
    int whiteKing = kingSquare(pos, +1), blackKing = kingSquare(pos, -1);
    int score = 0;
    for (int f = 0; f < 8; f++) {
        if (pf.wCount[f + 1] > 0) score += whiteFileScore(pf, f, whiteKing, whitePassed);
        if (pf.bCount[f + 1] > 0) score += blackFileScore(pf, f, blackKing, blackPassed);
    }
    if (pos->pieceLists[PAWN + 6].count == 8 || pos->pieceLists[-PAWN + 6].count == 8) score += 8;
    return score;
}

void fillPawnEntry(const Position* pos, PawnCacheEntry* entry) {
    PawnFiles pf;
    collectPawnFiles(pos, &pf);
    entry->pawnScore = static_cast<int16_t>(structureScore(pos, pf));
    entry->whiteKingSafety = static_cast<int16_t>(kingShelter(pos, pf, +1));
    entry->blackKingSafety = static_cast<int16_t>(-kingShelter(pos, pf, -1));
}

int pawnStructureScore(const Position* pos) {
    PawnFiles pf;
    collectPawnFiles(pos, &pf);
    return structureScore(pos, pf);
}

int kingShelterScore(const Position* pos, int side) {
    PawnFiles pf;
    collectPawnFiles(pos, &pf);
    return side * kingShelter(pos, pf, side);
}

}  // namespace varno
