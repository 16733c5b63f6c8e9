// UCI thinking output: every thinking report as an "info" line with the
// principal variation in coordinate notation.
#include <cmath>
#include <cstdio>

#include "front/uci_info.h"
#include "movegen/movegen.h"
#include "position/position.h"
#include "position/units.h"
#include "search/multipv.h"
#include "search/thinking.h"
#include "search/threads.h"

namespace varno {

static bool anyLegalMove() {
    Move list[MAX_MOVES];
    Move* end = generateMoves(&position, list);
    for (const Move* m = list; m < end; m++)
        if (moveKeepsKingSafe(&position, *m)) return true;
    return false;
}

// "cp <n>" or "mate <n>".  A root without legal moves keeps the score of
// being mated at once: mate 0 when the side to move is in check, a draw
// otherwise.
static int writeScore(char* out, size_t room, Move head, float score) {
    if (!isMateScore(score)) return snprintf(out, room, "cp %ld", lround(100 * score));
    if (score < 0 && isNoMove(head) && !kingAttacked(&position, position.sideToMove))
        return snprintf(out, room, "cp 0");
    return snprintf(out, room, "mate %ld", mateMoves(score));
}

constexpr int INFO_PV_MOVES = 128;
constexpr int COORDINATE_ROOM = 8;

// One "info" line, written at once so that a "readyok" of the main thread
// never splits it; multipv 0 leaves the field out (a single line).
static void printInfoLine(Move head, float score, int depth, int multipv, uint64_t nodes,
                          int64_t elapsed) {
    static char line[256 + INFO_PV_MOVES * COORDINATE_ROOM];
    static Move variation[INFO_PV_MOVES];
    uint64_t nps = elapsed > 0 ? static_cast<uint64_t>(nodes * 1000000.0 / static_cast<double>(elapsed)) : 0;

    char* out = line;
    out += sprintf(out, "info depth %d ", depth / ONE_PLY);
    if (multipv > 0) out += sprintf(out, "multipv %d ", multipv);
    out += sprintf(out, "score ");
    out += writeScore(out, 32, head, score);
    // The time in milliseconds begun, so that a search shorter than one
    // (a low strength level's) shows the time it took, not 0 beside its
    // node rate.
    out += sprintf(out, " time %lld nodes %llu nps %llu", static_cast<long long>((elapsed + 999) / 1000),
                   static_cast<unsigned long long>(nodes), static_cast<unsigned long long>(nps));
    int count = isNoMove(head) ? 0 : principalVariation(head, variation, INFO_PV_MOVES);
    if (count > 0) out += sprintf(out, " pv");
    char coordinate[COORDINATE_ROOM];
    for (int i = 0; i < count; i++) out += sprintf(out, " %s", moveToCoordinate(variation[i], coordinate));
    *out++ = '\n';
    fwrite(line, 1, static_cast<size_t>(out - line), stdout);
}

void uciThinking(Move head, float score, int depth, int64_t elapsedMicros) {
    // A search stopped before its first root move came back has nothing to
    // report; only a root without legal moves is reported without a move.
    if (isNoMove(head) && anyLegalMove()) return;
    uint64_t nodes = searchNodes();
    printInfoLine(head, score, depth, 0, nodes, elapsedMicros > 0 ? elapsedMicros : 0);
}

// Several lines: "multipv 1" to "multipv n", each with its own depth.
void uciLines(const RootLine* lines, int count, int64_t elapsedMicros) {
    uint64_t nodes = searchNodes();
    for (int i = 0; i < count; i++)
        printInfoLine(lines[i].move, lines[i].score, lines[i].depth, i + 1, nodes,
                      elapsedMicros > 0 ? elapsedMicros : 0);
}

}  // namespace varno
