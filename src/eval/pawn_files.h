// Per-file pawn summary shared by root preprocessing and the pawn-structure
// evaluation.  Arrays are indexed by file + 1 so that the files beside the
// board (-1 and 8) read as files without pawns.
#pragma once

#include "position/position.h"

namespace varno {

struct PawnFiles {
    int wCount[10], bCount[10];
    int wLow[10];     // rearmost white pawn's rank, 7 if none
    int wHigh[10];    // most advanced white pawn's rank, 0 if none
    int bHigh[10];    // rearmost black pawn's rank, 0 if none
    int bLow[10];     // most advanced black pawn's rank, 7 if none
};

inline void collectPawnFiles(const Position* pos, PawnFiles* pf) {
    for (int i = 0; i < 10; i++) {
        pf->wCount[i] = pf->bCount[i] = 0;
        pf->wLow[i] = pf->bLow[i] = 7;
        pf->wHigh[i] = pf->bHigh[i] = 0;
    }
    const PieceList& white = pos->pieceLists[PAWN + 6];
    for (int i = 0; i < white.count; i++) {
        int f = fileOf(white.squares[i]) + 1, r = rankOf(white.squares[i]);
        pf->wCount[f]++;
        if (r < pf->wLow[f]) pf->wLow[f] = r;
        if (r > pf->wHigh[f]) pf->wHigh[f] = r;
    }
    const PieceList& black = pos->pieceLists[-PAWN + 6];
    for (int i = 0; i < black.count; i++) {
        int f = fileOf(black.squares[i]) + 1, r = rankOf(black.squares[i]);
        pf->bCount[f]++;
        if (r > pf->bHigh[f]) pf->bHigh[f] = r;
        if (r < pf->bLow[f]) pf->bLow[f] = r;
    }
}

}  // namespace varno
