// Helpers shared by the evaluation tests.
#pragma once

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "eval/eval.h"
#include "position/position.h"

namespace varno_test {

// The same position with the colours exchanged: ranks flipped, piece
// letters swapped in case, side to move and castling rights swapped.
inline char swapCase(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return static_cast<char>(std::isupper(u) ? std::tolower(u) : std::toupper(u));
}

inline std::string mirrorFen(const std::string& fen) {
    std::istringstream in(fen);
    std::string board, side, castling, rest;
    in >> board >> side >> castling;
    std::vector<std::string> ranks(1);
    for (char c : board) {
        if (c == '/') ranks.emplace_back();
        else ranks.back().push_back(swapCase(c));
    }
    std::ostringstream out;
    for (size_t i = ranks.size(); i-- > 0;) out << ranks[i] << (i > 0 ? "/" : "");
    if (!side.empty()) out << ' ' << (side == "w" ? 'b' : 'w');
    if (!castling.empty()) {
        out << ' ';
        for (char c : castling) out << (c == '-' ? c : swapCase(c));
    }
    return out.str();
}

// Square number from a name such as "e4".
inline int sq(const char* name) { return 16 * (name[1] - '1') + (name[0] - 'a'); }

// Table entry of a piece index on a named square of the global position.
inline float pst(int piece, const char* name) { return varno::position.pst[piece + 6][sq(name)]; }

inline float baseScore() { return varno::position.undoTop->move.score; }

}  // namespace varno_test
