// Strength levels and the options of the search thread's root searches.
//
// A level is an Elo figure.  It buys a number of nodes per move, doubling
// every LEVEL_ELO_PER_DOUBLING, and below LEVEL_CHOICE_ELO also the choice
// of a move among the few best at random, with a margin that grows as the
// level falls: such a level searches several root lines and plays one that
// is close to the best, so that its mistakes are moves that look almost as
// good, not moves at random.  A node budget, unlike a time, makes the level
// the same on every machine and under any load; the clock still ends a
// search first when it is shorter.
//
// The level applies to every search of the engine's move, pondering
// included; analysis (xboard "analyze", UCI "go infinite") is always at
// full strength.  The figures were calibrated in matches; README.md says
// how.
#include <cmath>

#include "front/strength.h"
#include "front/uci.h"
#include "position/position.h"
#include "position/settings.h"
#include "search/multipv.h"

namespace varno {

bool strengthLimited = false;
int strengthElo = LEVEL_ELO_MAX;
int uciMultiPv = 1;
uint64_t uciNodeLimit = 0;
Move uciSearchMoves[MAX_MOVES];
int uciSearchMoveCount = 0;
bool uciInfinite = false;
bool uciAnalyseMode = false;
bool uciAnalysis = false;
int searchThreadSetting = 1;

namespace {

constexpr int LEVEL_ANCHOR_ELO = 1590;
constexpr double LEVEL_ANCHOR_NODES = 33000.0;      // nodes per move at LEVEL_ANCHOR_ELO
constexpr double LEVEL_ELO_PER_DOUBLING = 146.0;
constexpr int LEVEL_CHOICE_ELO = 1500;              // below it, the random choice
constexpr float LEVEL_MARGIN_AT_MIN = 2.0f;         // pawns, at LEVEL_ELO_MIN
constexpr int LEVEL_CHOICE_LINES = 4;

}  // namespace

StrengthLevel strengthLevel(int elo) {
    if (elo < LEVEL_ELO_MIN) elo = LEVEL_ELO_MIN;
    if (elo > LEVEL_ELO_MAX) elo = LEVEL_ELO_MAX;
    StrengthLevel level;
    level.nodeBudget = static_cast<uint64_t>(
        std::llround(LEVEL_ANCHOR_NODES * std::exp2((elo - LEVEL_ANCHOR_ELO) / LEVEL_ELO_PER_DOUBLING)));
    if (elo < LEVEL_CHOICE_ELO) {
        level.lines = LEVEL_CHOICE_LINES;
        level.choiceMargin = LEVEL_MARGIN_AT_MIN * static_cast<float>(LEVEL_CHOICE_ELO - elo) /
                             static_cast<float>(LEVEL_CHOICE_ELO - LEVEL_ELO_MIN);
    } else {
        level.lines = 1;
        level.choiceMargin = 0.0f;
    }
    return level;
}

// A search that counts its nodes (a node budget, node time) runs on one
// thread: it is then the same search at every run, whatever the machine
// and its load, which is what a level's strength and a game of so many
// nodes a move rest on.  Threads searching side by side reach a given
// number of nodes with less depth than one thread does, so a shared budget
// would make every level weaker than it was measured to be.
static int threadsFor(const RootOptions& options) {
    if (options.nodeBudget != 0 || settings.nodeRate != 0) return 1;
    return searchThreadSetting;
}

void prepareRootOptions(RootOptions* options) {
    *options = DEFAULT_ROOT_OPTIONS;
    if (uciMode) {
        options->lines = options->shownLines = uciMultiPv;
        options->searchMoveCount = uciSearchMoveCount;
        for (int i = 0; i < uciSearchMoveCount; i++) options->searchMoves[i] = uciSearchMoves[i];
        options->nodeBudget = uciNodeLimit;
    }
    const bool analysis = uciMode ? uciAnalysis : settings.mode == MODE_ANALYZE;
    if (strengthLimited && !analysis) {
        const StrengthLevel level = strengthLevel(strengthElo);
        if (options->nodeBudget == 0 || level.nodeBudget < options->nodeBudget)
            options->nodeBudget = level.nodeBudget;
        if (level.lines > options->lines) options->lines = level.lines;
        options->choiceMargin = level.choiceMargin;
    }
    options->threads = threadsFor(*options);
    options->endless = uciMode ? uciInfinite : settings.mode == MODE_ANALYZE;
}

}  // namespace varno
