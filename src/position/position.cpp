// The global position record and the set-up primitives.
#include "position/position.h"

namespace varno {

Position position;

void clearPosition() {}
int putPiece(int, int) { return 0; }
int removePiece(int) { return 0; }
int movePiece(int, int) { return 0; }
void unmovePiece(int, int, int) {}

}  // namespace varno
