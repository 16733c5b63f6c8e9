// UCI thinking output: every thinking report as an "info" line with the
// principal variation in coordinate notation, and the node limit of
// "go nodes", which is checked at each report.
#include <cmath>
#include <cstdio>

#include "front/front.h"
#include "movegen/movegen.h"
#include "search/search.h"

namespace varno {

uint64_t uciNodeLimit = 0;

// The variation is walked as the xboard thinking output walks it: from head
// through the table's best moves, ending at a move that is not a legal move
// of its position, at a position without an entry, at a repetition, or when
// the undo stack has no free entry left.  It runs on whichever thread owns
// the position: the search thread while it reports, the main thread after
// the search.
int principalVariation(Move head, Move* out, int room) {
    static Move list[MAX_MOVES];
    static uint64_t keys[MAX_MOVES];
    Position* pos = &position;
    const UndoEntry* lastFree = pos->undoStack + UNDO_ENTRIES - 1;
    int made = 0;
    Move wanted = head;
    while (made < room && made < MAX_MOVES && pos->undoTop < lastFree) {
        Move* end = generateMoves(pos, list);
        const Move* found = list;
        while (found < end && !sameMove(*found, wanted)) found++;
        if (found == end || !moveKeepsKingSafe(pos, *found)) break;
        out[made] = *found;
        makeMove(pos, *found);
        pos->sideToMove = -pos->sideToMove;
        keys[made++] = pos->keys.hashKey;
        bool repeated = false;
        for (int i = 0; i < made - 1; i++) repeated |= keys[i] == keys[made - 1];
        if (repeated) break;
        const HashEntry* entry = hashProbe(pos);
        if (entry == nullptr) break;
        wanted = storedMove(entry);
    }
    for (int i = 0; i < made; i++) {
        pos->sideToMove = -pos->sideToMove;
        unmakeMove(pos);
    }
    return made;
}

static bool anyLegalMove() {
    Move list[MAX_MOVES];
    Move* end = generateMoves(&position, list);
    for (const Move* m = list; m < end; m++)
        if (moveKeepsKingSafe(&position, *m)) return true;
    return false;
}

// "cp <n>" or "mate <n>": the root score of a mate in n is MATE_SCORE + 1 - n,
// of being mated in n moves -MATE_SCORE + n.  A root without legal moves keeps -512:
// mate 0 when the side to move is in check, a draw otherwise.
static int writeScore(char* out, size_t room, Move head, float score) {
    if (score > MATE_BOUND)
        return snprintf(out, room, "mate %ld", lround(MATE_SCORE + 1 - score));
    if (score < -MATE_BOUND) {
        if (isNoMove(head) && !kingAttacked(&position, position.sideToMove))
            return snprintf(out, room, "cp 0");
        return snprintf(out, room, "mate %ld", -lround(score + MATE_SCORE));
    }
    return snprintf(out, room, "cp %ld", lround(100 * score));
}

constexpr int INFO_PV_MOVES = 128;
constexpr int COORDINATE_ROOM = 8;

void uciThinking(Move head, float score, int depth, int64_t elapsedMicros) {
    // A search stopped before its first root move came back has nothing to
    // report; only a root without legal moves is reported without a move.
    if (isNoMove(head) && anyLegalMove()) return;
    static char line[256 + INFO_PV_MOVES * COORDINATE_ROOM];
    static Move variation[INFO_PV_MOVES];
    uint64_t nodes = moves + qMoves;
    int64_t elapsed = elapsedMicros > 0 ? elapsedMicros : 0;
    uint64_t nps = elapsed > 0 ? static_cast<uint64_t>(nodes * 1000000.0 / static_cast<double>(elapsed)) : 0;

    char* out = line;
    out += sprintf(out, "info depth %d score ", depth / ONE_PLY);
    out += writeScore(out, 32, head, score);
    out += sprintf(out, " time %lld nodes %llu nps %llu", static_cast<long long>(elapsed / 1000),
                   static_cast<unsigned long long>(nodes), static_cast<unsigned long long>(nps));
    int count = isNoMove(head) ? 0 : principalVariation(head, variation, INFO_PV_MOVES);
    if (count > 0) out += sprintf(out, " pv");
    char coordinate[COORDINATE_ROOM];
    for (int i = 0; i < count; i++) out += sprintf(out, " %s", moveToCoordinate(variation[i], coordinate));
    *out++ = '\n';
    // One write, so that a "readyok" of the main thread never splits it.
    fwrite(line, 1, static_cast<size_t>(out - line), stdout);

    if (uciNodeLimit != 0 && nodes >= uciNodeLimit) abortSearch.store(1);
}

}  // namespace varno
