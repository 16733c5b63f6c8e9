#include "movegen/movegen.h"
namespace varno {
bool updateCheckMap(Position*) { return false; }
}  // namespace varno
