// Hash keys and repetition table.
#include "position/position.h"

namespace varno {

KeySet KeyTable[13][128];
void initKeys() {}
void seedRandom(uint32_t) {}
uint32_t random32() { return 0; }
uint64_t random64() { return 0; }
bool repetitionAdd(Position*) { return false; }
void repetitionRemove(Position*) {}
int repetitionHome(const Position*) { return 0; }

}  // namespace varno
