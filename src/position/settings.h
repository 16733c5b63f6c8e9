// The engine settings: written by the front end's commands, read by the
// search and the book.  Kept at the bottom of the house so that the
// subsystems that read them need not include the front end.
#pragma once

#include <cstdint>

#include "position/relaxed_atomic.h"

namespace varno {

// What the protocol's commands set and what the search is tuned by.
// Time arrays are indexed by sideToMove + 1 (0 Black, 1 no side, 2 White).
struct EngineSettings {
    int64_t baseTime[3];
    int32_t movesPerControl[3];
    // The time of every move when the control gives a fixed time per move
    // ("st", UCI "movetime"), in microseconds; 0 when it is a clock.  The
    // clocks then set the search no limits of their own: the move time
    // guard stops it at its share of this time.
    RelaxedAtomic<int64_t> moveTime;
    // "nps": nodes per second of node time, 0 for the wall clock.  On node
    // time the game's searches measure every time limit as the nodes they
    // have searched at this rate, so that a game of a fixed number of nodes
    // per move is the same game at every run.
    RelaxedAtomic<int64_t> nodeRate;
    uint8_t ponder;
    RelaxedAtomic<int32_t> mode;   // 0 force, 1 analyze, 2 normal, 3 autoplay; read by
                                   // the search thread while commands change it
    int32_t searchDepth;        // 1/256 ply, for benchmark and test searches
    float standPatBonus;
    float scoreMargin;
    int32_t nullMoveReduction;
    int32_t checkExtension;
    int32_t checkExtensionScale;
    // Chess960 (xboard's "variant fischerandom", UCI's UCI_Chess960): every
    // set-up from then on takes Chess960 castling (position.h).
    uint8_t chess960;
};

enum EngineMode : int32_t { MODE_FORCE = 0, MODE_ANALYZE = 1, MODE_NORMAL = 2, MODE_AUTOPLAY = 3 };

extern EngineSettings settings;

}  // namespace varno
