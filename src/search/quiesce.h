// The quiescence search at the end of every alpha-beta line.
#pragma once

#include "search/threads.h"

namespace varno {

float quiesce(SearchRecord* t, float alpha, float beta);

}  // namespace varno
