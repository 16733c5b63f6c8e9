// The piece-square tables as text ("eval.csv", rewritten at every root
// preprocessing so the tables can be inspected while the engine plays) and
// the mirror check run after setting up a new game.
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "eval/eval.h"
#include "eval/root_terms.h"

namespace varno {

constexpr const char EVAL_FILE_NAME[] = "eval.csv";

// Written under a name of this process's own and renamed over the old
// file, so that two engines in one folder (a GUI's player and analyser)
// never leave a mix of both.  An eval.csv that cannot be written (a
// directory, a file without write permission) stays as it is, as does the
// old file when writing the new one fails.
void writeEvalFile(const Position* pos) {
    if (access(EVAL_FILE_NAME, F_OK) == 0 && access(EVAL_FILE_NAME, W_OK) != 0) return;
    char temporary[64];
    std::snprintf(temporary, sizeof temporary, "%s.%ld.tmp", EVAL_FILE_NAME, static_cast<long>(getpid()));
    int fd = open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666);
    if (fd < 0) return;
    FILE* file = fdopen(fd, "w");
    if (!file) {
        close(fd);
        unlink(temporary);
        return;
    }
    for (int p = -KING; p <= KING; p++) {
        if (p == 0) continue;
        for (int r = 7; r >= 0; r--)
            for (int f = 0; f < 8; f++)
                std::fprintf(file, f < 7 ? "%f " : "%f\n", pos->pst[p + 6][16 * r + f]);
    }
    bool written = !std::ferror(file);
    if (std::fclose(file) != 0) written = false;
    if (!written || rename(temporary, EVAL_FILE_NAME) != 0) unlink(temporary);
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
