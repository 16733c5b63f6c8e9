// Root preprocessing, pawn-structure terms of the tables: knight outposts,
// rooks on open and half-open files, and pieces in front of and behind
// passed pawns.
#include <algorithm>

#include "eval/pawn_files.h"
#include "eval/root_terms.h"

namespace varno {

namespace {

// Squares no enemy pawn on a neighbouring file can drive a knight from.
void addOutposts(Position* pos, const PawnFiles& pf, int f) {
    int F = f + 1;
    for (int r = std::max(pf.bHigh[F - 1], pf.bHigh[F + 1]); r <= 6; r++)
        tableEntry(pos, KNIGHT, r, f) += 0.125f;
    for (int r = std::min(pf.wLow[F - 1], pf.wLow[F + 1]); r >= 1; r--)
        tableEntry(pos, -KNIGHT, r, f) -= 0.125f;
}

void addOpenFile(Position* pos, int f) {
    for (int r = 0; r < 8; r++) {
        tableEntry(pos, ROOK, r, f) += 0.25f;
        tableEntry(pos, -ROOK, r, f) -= 0.25f;
    }
}

// A file with only enemy pawns whose rearmost pawn lags behind both
// neighbours' is a target for a rook behind it.
void addHalfOpenFile(Position* pos, const PawnFiles& pf, int f) {
    int F = f + 1;
    if (pf.bCount[F] > 0 && pf.wCount[F] == 0 && pf.bHigh[F] > pf.bHigh[F - 1] &&
        pf.bHigh[F] > pf.bHigh[F + 1])
        for (int r = 0; r < pf.bHigh[F]; r++) tableEntry(pos, ROOK, r, f) += 0.25f;
    if (pf.wCount[F] > 0 && pf.bCount[F] == 0 && pf.wLow[F] < pf.wLow[F - 1] &&
        pf.wLow[F] < pf.wLow[F + 1])
        for (int r = pf.wLow[F] + 1; r <= 7; r++) tableEntry(pos, -ROOK, r, f) -= 0.25f;
}

// In front of a passed pawn the owner's pieces block it and the enemy's
// minor pieces blockade it; behind it every rook belongs.
void addWhitePassedPawn(Position* pos, const PawnFiles& pf, int f) {
    int F = f + 1;
    if (pf.wCount[F] == 0) return;
    int low = pf.wLow[F];
    if (!(pf.bHigh[F - 1] <= low && pf.bHigh[F] < low && pf.bHigh[F + 1] <= low)) return;
    int t = pf.wHigh[F];
    for (int r = 7; r > t; r--) {
        tableEntry(pos, ROOK, r, f) -= 0.25f;
        tableEntry(pos, KNIGHT, r, f) -= 0.25f;
        tableEntry(pos, BISHOP, r, f) -= 0.25f;
        tableEntry(pos, -KNIGHT, r, f) -= 0.125f;
        tableEntry(pos, -BISHOP, r, f) -= 0.125f;
    }
    for (int r = t; r >= 0; r--) {
        tableEntry(pos, ROOK, r, f) += 0.25f;
        tableEntry(pos, -ROOK, r, f) -= 0.25f;
    }
}

void addBlackPassedPawn(Position* pos, const PawnFiles& pf, int f) {
    int F = f + 1;
    if (pf.bCount[F] == 0) return;
    int high = pf.bHigh[F];
    if (!(pf.wLow[F - 1] >= high && pf.wLow[F] > high && pf.wLow[F + 1] >= high)) return;
    int t = pf.bLow[F];
    for (int r = 0; r < t; r++) {
        tableEntry(pos, -ROOK, r, f) += 0.25f;
        tableEntry(pos, -KNIGHT, r, f) += 0.25f;
        tableEntry(pos, -BISHOP, r, f) += 0.25f;
        tableEntry(pos, KNIGHT, r, f) += 0.125f;
        tableEntry(pos, BISHOP, r, f) += 0.125f;
    }
    for (int r = t; r <= 7; r++) {
        tableEntry(pos, ROOK, r, f) += 0.25f;
        tableEntry(pos, -ROOK, r, f) -= 0.25f;
    }
}

}  // namespace

void addPawnStructureTerms(Position* pos) {
    PawnFiles pf;
    collectPawnFiles(pos, &pf);
    for (int f = 0; f < 8; f++) {
        addOutposts(pos, pf, f);
        if (pf.wCount[f + 1] == 0 && pf.bCount[f + 1] == 0) {
            addOpenFile(pos, f);
            continue;
        }
        addHalfOpenFile(pos, pf, f);
        addWhitePassedPawn(pos, pf, f);
        addBlackPassedPawn(pos, pf, f);
    }
}

}  // namespace varno
