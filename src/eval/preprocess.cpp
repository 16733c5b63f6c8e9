#include "eval/eval.h"
namespace varno {
void preprocessRoot(Position* pos) { pos->undoTop->move.score = 0.0f; }
void buildPieceTable(Position*, int, const int8_t[8][8], const int8_t[8][8], float) {}
void addKingRay(Position*, int, int, int, int, int, int, float) {}
void checkTableSymmetry(Position*) {}
}  // namespace varno
