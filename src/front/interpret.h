// The xboard command interpreter.
#pragma once

#include <cstdint>

namespace varno {

void interpret(char** words);
extern bool normalModeAnnounced;
extern int32_t wordCounter;

}  // namespace varno
