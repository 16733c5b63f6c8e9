// Making and unmaking moves.
#include "position/position.h"

namespace varno {

void makeMove(Position*, Move) {}
void unmakeMove(Position*) {}

}  // namespace varno
