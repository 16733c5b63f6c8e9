#include "eval/eval.h"
namespace varno {
TableDescriptor pawnCacheTable, whitePieceCacheTable, blackPieceCacheTable;
float evaluatePosition(Position*) { return 0.0f; }
}  // namespace varno
