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

namespace {

constexpr float NO_SCORE = -MATE_SCORE;

int wantedLines(const SearchRecord* s) {
    const int lines = s->options.lines;
    return lines < 1 ? 1 : lines > MAX_ROOT_LINES ? MAX_ROOT_LINES : lines;
}

bool amongLines(const RootLine* lines, int count, const Move& move) {
    for (int i = 0; i < count; i++)
        if (sameMove(lines[i].move, move)) return true;
    return false;
}

}  // namespace

void beginRootLines(SearchRecord* s) { s->lineCount = 0; }

float rootLineThreshold(const SearchRecord* s) {
    const int k = wantedLines(s);
    return s->lineCount < k ? NO_SCORE : s->lines[k - 1].score;
}

// Ties stay in search order: a move joins behind the lines it only equals.
int insertRootLine(SearchRecord* s, const Move& move, float score, int depth) {
    const int k = wantedLines(s);
    int rank = 0;
    while (rank < s->lineCount && s->lines[rank].score >= score) rank++;
    if (rank >= k) return k;   // not above the threshold: no line
    const int kept = s->lineCount < k ? s->lineCount : k - 1;
    std::memmove(s->lines + rank + 1, s->lines + rank, static_cast<size_t>(kept - rank) * sizeof(RootLine));
    s->lines[rank] = RootLine{move, score, depth};
    if (s->lineCount < k) s->lineCount++;
    return rank;
}

// Truncated as the iteration's mate test has always truncated the score.
bool rootLinesAllMates(const SearchRecord* s) {
    for (int i = 0; i < s->lineCount; i++)
        if (std::abs(static_cast<int>(s->lines[i].score)) <= static_cast<int>(MATE_BOUND)) return false;
    return true;
}

void completeRootLines(SearchRecord* s) {
    std::memcpy(s->completedLines, s->lines, static_cast<size_t>(s->lineCount) * sizeof(RootLine));
    s->completedLineCount = s->lineCount;
}

int finalRootLines(const SearchRecord* s, RootLine* out) {
    const int k = wantedLines(s);
    int count = s->lineCount;
    std::memcpy(out, s->lines, static_cast<size_t>(count) * sizeof(RootLine));
    for (int i = 0; i < s->completedLineCount && count < k; i++)
        if (!amongLines(s->lines, s->lineCount, s->completedLines[i].move)) out[count++] = s->completedLines[i];
    return count;
}

Move* restrictRootMoves(const RootOptions& options, Move* first, Move* last) {
    if (options.searchMoveCount <= 0) return last;
    Move* kept = first;
    for (Move* m = first; m < last; m++) {
        bool listed = false;
        for (int i = 0; i < options.searchMoveCount && !listed; i++)
            listed = sameMove(*m, options.searchMoves[i]);
        if (listed) *kept++ = *m;
    }
    return kept;
}

}  // namespace varno
