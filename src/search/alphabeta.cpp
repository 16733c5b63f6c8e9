// The alpha-beta search below the root.
#include "search/search.h"

namespace varno {

float alphaBeta(Position* pos, int nullReduction, bool verify, float alpha, float beta, int depth) {
    (void)pos; (void)nullReduction; (void)verify; (void)alpha; (void)beta; (void)depth;
    return 0.0f;
}

}  // namespace varno
