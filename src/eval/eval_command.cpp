#include "eval/eval.h"
namespace varno {
void evalCommand() {}
}  // namespace varno
