// The units of the search's depths, scores and time, shared by the search,
// the book and the front end.
#pragma once

#include <cstdint>

namespace varno {

// Depths count in 1/256 ply.
constexpr int ONE_PLY = 256;
// The deepest search: its depth limit and the moves it may make above its
// root.
constexpr int MAX_SEARCH_PLIES = 64;

// Scores are floats in pawns.  A checkmated side scores -MATE_SCORE, and a
// score loses one pawn for every ply it travels up while it is above
// MATE_BOUND, so values beyond +-MATE_BOUND stand for mates only.
constexpr float MATE_SCORE = 512.0f;
constexpr float MATE_BOUND = 128.0f;
// The resolution of the transposition table's scores and the width of every
// null window: 1/64 pawn.
constexpr float NULL_WINDOW = 1.0f / 64.0f;

// Microseconds a search may run beyond each of its time limits.
constexpr int64_t TIME_ALLOWANCE = 2000000;
// Times in microseconds from the protocols' milliseconds.
constexpr int64_t MICROS_PER_MILLI = 1000;

}  // namespace varno
