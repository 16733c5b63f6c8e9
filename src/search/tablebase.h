// Syzygy endgame tables: Varno's prober around Debian's libfathom, the one
// place that knows the library.  Without the library the build leaves the
// tables out: nothing here probes, and the front ends offer no option.
//
// The search asks the tables about a position right after a capture or a
// pawn move (the tables answer only for a half-move clock of 0), when it
// has no more men than the largest tables loaded, no castling rights, and
// enough depth left.  A won position is worth TABLEBASE_WIN, below every
// mate and above every evaluation; the root ranks its moves by the tables
// and searches only those that keep the best result.
#pragma once

#include <atomic>
#include <cstdint>

#include "position/position.h"
#include "position/units.h"

namespace varno {

#if VARNO_TABLEBASES
constexpr bool TABLEBASES_BUILT = true;
#else
constexpr bool TABLEBASES_BUILT = false;
#endif

// The score of a position the tables call won for the side to move (lost:
// its negation): beyond every evaluation and not a mate.
constexpr float TABLEBASE_WIN = MATE_BOUND - 1.0f;

// Men of the largest tables the path gave (the library's TB_LARGEST), 0
// while no tables are loaded: then nothing is probed.  Changed only while no
// search runs.
extern int tablebaseMen;
// The least remaining depth, in plies, at which the search probes.
constexpr int TABLEBASE_PROBE_DEPTH_DEFAULT = 1;
constexpr int TABLEBASE_PROBE_DEPTH_MAX = 64;
// Both are read by the running search and may be set while it runs.
extern RelaxedAtomic<int> tablebaseProbeDepth;
// A win (loss) that the fifty-move rule spoils counts as a draw.
extern RelaxedAtomic<bool> tablebaseRule50;

// Loads the tables of path (folders separated by ':'; empty or "<empty>":
// none) and returns the one-line report of what it found (a static
// buffer): the tables counted, the largest, and any file skipped.  A path
// without tables leaves probing off.  Only while no search runs.
const char* setTablebasePath(const char* path);
// The path as last set ("" for none).
const char* tablebasePath();

// Probes of the running (or last) search that the tables answered.
uint64_t tablebaseHits();
// A search starts: no hits, no ranked root.
void startTablebaseSearch();

// Whether a node of the search may ask the tables, on the cheap tests
// first: the one load of tablebaseMen decides without tables.
inline bool tablebaseNodeWanted(const Position* pos, int depth) {
    return tablebaseMen != 0 && pos->halfmoveClock == 0 && depth >= tablebaseProbeDepth * ONE_PLY;
}
// The tables' score of the position for the side to move, and the bound it
// is (a win is at least TABLEBASE_WIN, a loss at most -TABLEBASE_WIN, a
// draw exact: HashBound values).  False when the position is none the
// tables may be asked about, or they have no answer.  Safe from several
// search threads at once.
bool probeTablebase(const Position* pos, float* score, int* bound);

// At the root: ranks [first, last) by the tables and keeps only the moves
// that keep the best result, in their order; returns the new end (last
// when the root is not in the tables).  Only on the thread that runs the
// search, before any helper starts.
Move* rankRootByTablebase(Position* pos, Move* first, Move* last);
// The score the thinking output shows for a root move: when the root was
// ranked by the tables and the search found no mate, the tables' result.
float tablebaseShownScore(const Move& head, float score);
// True when the root of the running (or last) search was ranked.
bool tablebaseRootRanked();

}  // namespace varno
