#include "position/settings.h"
#include "position/units.h"

namespace varno {

EngineSettings settings = {
    {300000000, 1000000000000000LL, 300000000},
    {40, 1, 40},
    0,              // moveTime: a clock
    0,              // nodeRate: the wall clock
    1,              // ponder
    MODE_NORMAL,
    MAX_SEARCH_PLIES * ONE_PLY,  // searchDepth
    0.125f,         // standPatBonus
    0.25f,          // scoreMargin
    3 * ONE_PLY,    // nullMoveReduction
    ONE_PLY,        // checkExtension
    5 * ONE_PLY,    // checkExtensionScale
    0,              // chess960: standard chess
};

}  // namespace varno
