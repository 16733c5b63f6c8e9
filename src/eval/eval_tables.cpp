#include "eval/eval.h"
namespace varno {
float middlegameWeight[PHASE_ENTRIES];
float endgameWeight[PHASE_ENTRIES];
int32_t attackScale[ATTACK_ENTRIES];
int32_t kingProximity[4][15][15];
void initEvalTables() {}
}  // namespace varno
