// Several best lines at the root: the ranking of the root moves that have an
// exact score in the current iteration, the lines of the last complete
// iteration, and the restriction of the root to some of its moves.
//
// A root move is searched with the window that opens at the score of the
// last line once there are as many lines as wanted (at -128 before): a move
// that scores above it has an exact score and takes its place among the
// lines, pushing the last one out; a move that does not is known to be
// worse than all of them.  With one line this is the plain root search: the
// window opens at the best score so far.
#include <cstdlib>
#include <cstring>

#include "position/position.h"
#include "position/units.h"
#include "search/multipv.h"

namespace varno {

RootOptions rootOptions = DEFAULT_ROOT_OPTIONS;
RootLine rootLines[MAX_ROOT_LINES];
int rootLineCount = 0;

namespace {

constexpr float NO_SCORE = -MATE_SCORE;

RootLine completedLines[MAX_ROOT_LINES];
int completedLineCount = 0;

int wantedLines() {
    return rootOptions.lines < 1 ? 1 : rootOptions.lines > MAX_ROOT_LINES ? MAX_ROOT_LINES : rootOptions.lines;
}

bool amongLines(const RootLine* lines, int count, const Move& move) {
    for (int i = 0; i < count; i++)
        if (sameMove(lines[i].move, move)) return true;
    return false;
}

}  // namespace

void startRootLines() { rootLineCount = completedLineCount = 0; }

void beginRootLines() { rootLineCount = 0; }

float rootLineThreshold() {
    const int k = wantedLines();
    return rootLineCount < k ? NO_SCORE : rootLines[k - 1].score;
}

// Ties stay in search order: a move joins behind the lines it only equals.
int insertRootLine(const Move& move, float score, int depth) {
    const int k = wantedLines();
    int rank = 0;
    while (rank < rootLineCount && rootLines[rank].score >= score) rank++;
    if (rank >= k) return k;   // not above the threshold: no line
    const int kept = rootLineCount < k ? rootLineCount : k - 1;
    std::memmove(rootLines + rank + 1, rootLines + rank,
                 static_cast<size_t>(kept - rank) * sizeof(RootLine));
    rootLines[rank] = RootLine{move, score, depth};
    if (rootLineCount < k) rootLineCount++;
    return rank;
}

// Truncated as the iteration's mate test has always truncated the score.
bool rootLinesAllMates() {
    for (int i = 0; i < rootLineCount; i++)
        if (std::abs(static_cast<int>(rootLines[i].score)) <= static_cast<int>(MATE_BOUND)) return false;
    return true;
}

void completeRootLines() {
    std::memcpy(completedLines, rootLines, static_cast<size_t>(rootLineCount) * sizeof(RootLine));
    completedLineCount = rootLineCount;
}

int finalRootLines(RootLine* out) {
    const int k = wantedLines();
    int count = rootLineCount;
    std::memcpy(out, rootLines, static_cast<size_t>(count) * sizeof(RootLine));
    for (int i = 0; i < completedLineCount && count < k; i++)
        if (!amongLines(rootLines, rootLineCount, completedLines[i].move)) out[count++] = completedLines[i];
    return count;
}

Move* restrictRootMoves(Move* first, Move* last) {
    if (rootOptions.searchMoveCount <= 0) return last;
    Move* kept = first;
    for (Move* m = first; m < last; m++) {
        bool listed = false;
        for (int i = 0; i < rootOptions.searchMoveCount && !listed; i++)
            listed = sameMove(*m, rootOptions.searchMoves[i]);
        if (listed) *kept++ = *m;
    }
    return kept;
}

}  // namespace varno
