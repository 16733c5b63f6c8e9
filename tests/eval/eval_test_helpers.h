// Helpers shared by the evaluation tests.
#pragma once

#include <cctype>
#include <string>

#include "eval/eval.h"
#include "position/position.h"

namespace varno_test {

// The same position with the colours exchanged: ranks flipped, piece
// letters swapped in case, side to move and castling rights swapped.
inline std::string mirrorFen(const std::string& fen) {
    std::string board = fen.substr(0, fen.find(' '));
    std::string rest = fen.substr(board.size());
    std::string ranks[8];
    int n = 0;
    for (char c : board) {
        if (c == '/') n++;
        else ranks[n] += c;
    }
    std::string out;
    for (int i = n; i >= 0; i--) {
        for (char c : ranks[i]) out += std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c);
        if (i > 0) out += '/';
    }
    std::string side, castling;
    size_t p = rest.find_first_not_of(' ');
    if (p != std::string::npos) {
        side = rest[p] == 'w' ? "b" : "w";
        size_t q = rest.find_first_not_of(' ', p + 1);
        if (q != std::string::npos) {
            size_t e = rest.find(' ', q);
            std::string c = rest.substr(q, e == std::string::npos ? std::string::npos : e - q);
            for (char ch : c) castling += std::isupper(static_cast<unsigned char>(ch)) ? std::tolower(ch) : ch == '-' ? '-' : std::toupper(ch);
        }
    }
    if (!side.empty()) out += " " + side;
    if (!castling.empty()) out += " " + castling;
    return out;
}

// Square number from a name such as "e4".
inline int sq(const char* name) { return 16 * (name[1] - '1') + (name[0] - 'a'); }

// Table entry of a piece index on a named square of the global position.
inline float pst(int piece, const char* name) { return varno::position.pst[piece + 6][sq(name)]; }

inline float baseScore() { return varno::position.undoTop->move.score; }

}  // namespace varno_test
