#include "movegen/movegen.h"
namespace varno {
uint64_t perft(Position*, int) { return 0; }
void perftCommand(int, bool) {}
}  // namespace varno
