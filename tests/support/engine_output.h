// Reading what the engine prints in end-to-end tests: its thinking lines and
// its move lines.
#pragma once

#include <cstddef>
#include <string>
#include <vector>



#include "test_support.h"

namespace varno_test {

// One thinking line "%2d %5.0f %8.0f %12lld %s\n".
struct Thinking {
    int depth;
    int centipawns;
    int centiseconds;
    long long nodes;
    std::string variation;
    std::vector<std::string> moves;   // the variation without move numbers and dots
};

// The thinking lines of text, in order.
std::vector<Thinking> thinkingLines(const std::string& text);

// A move as the xboard move lines write it: coordinate notation, castling
// as the king's move (e2e4, e7e8q, e1g1).
bool isMoveLineText(const std::string& text);
// A move in the engine's long algebraic notation (Ng1-f3, e7xd8Q+, 0-0), as
// "Hint" names it.
bool isLongAlgebraicText(const std::string& text);

// The move of the next "\nmove %s\n\n" at or after *from, and *from just
// past that line; empty (and *from unchanged) on timeout.
std::string nextEngineMove(EngineProcess* engine, size_t* from, double timeout = 20);

}  // namespace varno_test
