// Helpers of the position tests: the snapshot of everything make/unmake must
// restore (position_snapshot.h), the engine's consistency check as a text,
// hand-written move records and square names.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "position/position.h"
#include "position_snapshot.h"

namespace varno_test {

// Empty when board, lists, keys and material all agree with each other and
// the border is intact; otherwise what disagrees (the engine's own check).
inline std::string consistencyFault(const varno::Position* pos = &varno::position) {
    char why[128];
    return varno::positionFault(pos, why, sizeof why) ? why : "";
}

// Hand-written move record.
inline varno::Move makeMoveRecord(int piece, int kind, int from, int to, bool captures = false,
                                  bool checks = false) {
    varno::Move m{};
    m.piece = static_cast<int8_t>(piece);
    m.kind = static_cast<uint8_t>(kind);
    m.from = from;
    m.to = to;
    m.captures = captures;
    m.checks = checks;
    return m;
}

// Square code of a square name such as "e4".
inline int sq(const char* name) { return varno::squareCode(name[0] - 'a', name[1] - '1'); }

}  // namespace varno_test
