#include "position/settings.h"

namespace varno {

EngineSettings settings = {
    {300000000, 1000000000000000LL, 300000000},
    {40, 1, 40},
    0,          // moveTime: a clock
    0,          // nodeRate: the wall clock
    1,          // ponder
    MODE_NORMAL,
    16384,      // searchDepth
    0.125f,     // standPatBonus
    0.25f,      // scoreMargin
    768,        // nullMoveReduction
    256,        // checkExtension
    1280,       // checkExtensionScale
};

}  // namespace varno
