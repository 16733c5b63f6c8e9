// A move the user types.
#pragma once

namespace varno {

// A word that is no command: matched against the game's moves and played.
void handleUserMove(const char* text);

}  // namespace varno
