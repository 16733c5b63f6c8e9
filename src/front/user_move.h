// A move the user types.
#pragma once

namespace varno {

// A word that is no command and reads as a move: matched against the
// game's moves and played.  False, after the "illegal move" reply, when it
// matches none.
bool handleUserMove(const char* text);

}  // namespace varno
