// Quiescence search over captures and queen promotions.
#include "search/search.h"

namespace varno {

float quiesce(Position* pos, float alpha, float beta) {
    (void)pos; (void)alpha; (void)beta;
    return 0.0f;
}

}  // namespace varno
