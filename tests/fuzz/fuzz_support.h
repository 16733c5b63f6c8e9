// Shared set-up and checks of the fuzz targets.  The engine's global tables
// are built once with small hash tables, the replies the engine prints go
// to /dev/null (libFuzzer reports on standard error), and no set-up writes
// "eval.csv": no target writes a file per input, so that each runs
// thousands of inputs a second.  Run a target in a scratch directory all
// the same (command_line writes its "testsuite.epd" once).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "eval/eval.h"
#include "movegen/movegen.h"
#include "position/position.h"
#include "search/newgame.h"
#include "search/ttable.h"
#include "../support/position_snapshot.h"

namespace varno_fuzz {

using varno::Position;

// Fails the run, so that libFuzzer keeps the input, when a property fails.
#define FUZZ_CHECK(condition)                                                        \
    do {                                                                             \
        if (!(condition)) {                                                          \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            abort();                                                                 \
        }                                                                            \
    } while (0)

inline void initEngine() {
    static bool done = false;
    if (done) return;
    done = true;
    if (freopen("/dev/null", "w", stdout) == nullptr) abort();
    varno::evalFileEnabled = false;
    varno::initEvalTables();
    varno::initKeys();
    varno::sizeHashTable(1u << 16);
    varno::sizePawnCache(1u << 14);
    varno::sizePieceCaches(1u << 14);
    varno::setupStartPosition();
}

// The input as a text; an embedded NUL ends it early, as it would for the
// engine's C strings.
inline std::string inputText(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Board, piece lists, keys and material agree with each other, the border
// is intact (the engine's own check), and each side has its one king (unless
// kingsTaken, after a pseudo-legal king capture).
inline void checkPositionSound(const Position* pos, bool kingsTaken = false) {
    char why[128];
    const bool fault = varno::positionFault(pos, why, sizeof why);
    if (fault) fprintf(stderr, "position record: %s\n", why);
    FUZZ_CHECK(!fault);
    if (!kingsTaken)
        FUZZ_CHECK(pos->pieceLists[varno::KING + 6].count == 1 &&
                   pos->pieceLists[-varno::KING + 6].count == 1);
    FUZZ_CHECK(pos->sideToMove == 1 || pos->sideToMove == -1);
    FUZZ_CHECK((pos->castling & ~15) == 0);
}

// What make and unmake must restore exactly (piece lists as sets): the
// position tests' snapshot.
using Snapshot = varno_test::PositionSnapshot;
using varno_test::takeSnapshot;

inline void checkRestored(const Position* pos, const Snapshot& s) {
    const std::string difference = varno_test::snapshotDifference(takeSnapshot(pos), s);
    if (!difference.empty()) fprintf(stderr, "not restored: %s\n", difference.c_str());
    FUZZ_CHECK(difference.empty());
}

// Makes and unmakes every generated move of the position and, for plies 2,
// every reply after it: the record must be sound after each first move and
// exactly restored after each unmake.  The caller's position has at most a
// few moves on the undo stack.
inline void exerciseMoves(Position* pos, int plies) {
    varno::Move list[varno::MAX_MOVES];
    varno::Move* end = varno::generateMoves(pos, list);
    FUZZ_CHECK(end >= list && end - list <= varno::MAX_MOVES);
    const Snapshot before = takeSnapshot(pos);
    for (varno::Move* m = list; m != end; ++m) {
        const int target = varno::pieceAt(pos, m->to);
        const bool takesKing = target == -pos->sideToMove * varno::KING;
        varno::makeMove(pos, *m);
        pos->sideToMove = -pos->sideToMove;
        if (plies > 1) {
            checkPositionSound(pos, true);
            if (!takesKing) exerciseMoves(pos, plies - 1);
        }
        pos->sideToMove = -pos->sideToMove;
        varno::unmakeMove(pos);
        checkRestored(pos, before);
    }
}

}  // namespace varno_fuzz
