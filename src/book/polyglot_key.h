// The Polyglot hash of a position.
#pragma once

#include <cstdint>

#include "position/position.h"

namespace varno {

// The opening books most users have: 16-byte big-endian records (key, move,
// weight, learn) sorted by key, where the key is the Polyglot hash of the
// position the move is played in.  When one is in use the root search asks
// it before the own book; without one nothing of it runs.
// The Polyglot hash of the position with its side to move.
uint64_t polyglotKey(const Position* pos);

}  // namespace varno
