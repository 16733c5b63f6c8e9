// Move text.
#include "position/position.h"

namespace varno {

const char* moveToText(Move) { return ""; }
int textToMove(const char*, Move*, const Move*, const Move*) { return 0; }
char* moveToCoordinate(Move, char* buf) { buf[0] = 0; return buf; }

}  // namespace varno
