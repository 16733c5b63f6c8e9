#include "movegen/movegen.h"
namespace varno {
Move* sortLimit = nullptr;
void sortMoves(Move*, Move*, int) {}
void sortAscending(Move*, Move*) {}
void sortDescending(Move*, Move*) {}
}  // namespace varno
