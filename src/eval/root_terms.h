// Pieces of the root preprocessing shared between its source files.
#pragma once

#include "position/position.h"

namespace varno {

inline float& tableEntry(Position* pos, int piece, int rank, int file) {
    return pos->pst[piece + 6][16 * rank + file];
}

// Own value: worth x more to the piece's owner (subtracted in black tables).
// Every change is stored as a float at once; the roundings of step-by-step
// float updates are part of the tables.
inline void addOwnValue(Position* pos, int piece, int rank, int file, float x) {
    float& e = tableEntry(pos, piece, rank, file);
    e = piece > 0 ? e + x : e - x;
}

// Rook, knight and pawn terms of open files, outposts and passed pawns;
// bishop colour, centre and development, and the two king zones.  Run only
// when pawns are on the board.
void addPawnStructureTerms(Position* pos);
void addPieceSquareTerms(Position* pos);

// "eval.csv": the twelve tables, black king first, rank 8 first.
void writeEvalFile(const Position* pos);

}  // namespace varno
