// FEN set-up.
#include "position/position.h"

namespace varno {

int setupFromFen(const char*) { return 0; }

}  // namespace varno
