#include "eval/eval.h"
namespace varno {
void sizeTable(TableDescriptor*, uint32_t) {}
}  // namespace varno
