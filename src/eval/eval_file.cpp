// The piece-square tables as text ("eval.csv", rewritten at every root
// preprocessing so the tables can be inspected while the engine plays) and
// the mirror check run after setting up a new game.
#include <cstdio>

#include "eval/eval.h"
#include "eval/root_terms.h"

namespace varno {

void writeEvalFile(const Position* pos) {
    FILE* file = std::fopen("eval.csv", "w");
    if (!file) return;
    for (int p = -KING; p <= KING; p++) {
        if (p == 0) continue;
        for (int r = 7; r >= 0; r--)
            for (int f = 0; f < 8; f++)
                std::fprintf(file, f < 7 ? "%f " : "%f\n", pos->pst[p + 6][16 * r + f]);
    }
    std::fclose(file);
}

// Every white table should be the negated black table seen from the other
// side of the board; a NaN never compares equal and is reported too.
void checkTableSymmetry(Position* pos) {
    for (int kind = ROOK; kind <= KING; kind++)
        for (int f = 0; f < 8; f++)
            for (int r = 0; r < 8; r++) {
                float white = tableEntry(pos, kind, r, f);
                float mirrored = tableEntry(pos, -kind, 7 - r, f);
                if (white == -mirrored) continue;
                std::printf("%c%c %f!=%f\n", 'a' + f, '1' + r, white, tableEntry(pos, -kind, r, f));
            }
}

}  // namespace varno
