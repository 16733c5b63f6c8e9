// Strength levels and the root options of the game's searches.
#pragma once

#include <cstdint>

#include "position/position.h"
#include "search/multipv.h"

namespace varno {

// A weaker level ("UCI_LimitStrength"/"UCI_Elo", xboard's "Limit Strength"
// and "Elo" options): an Elo figure from LEVEL_ELO_MIN to LEVEL_ELO_MAX.
constexpr int LEVEL_ELO_MIN = 1100;
constexpr int LEVEL_ELO_MAX = 1900;
extern bool strengthLimited;
extern int strengthElo;
struct StrengthLevel {
    uint64_t nodeBudget;     // nodes per move
    int lines;               // root lines searched to choose from
    float choiceMargin;      // pawns; 0: always the best move
};
StrengthLevel strengthLevel(int elo);
// UCI's "MultiPV" and the "searchmoves", "nodes" (0: none) and "infinite"
// of the last "go".
extern int uciMultiPv;
extern uint64_t uciNodeLimit;
extern Move uciSearchMoves[MAX_MOVES];
extern int uciSearchMoveCount;
// A "go" is analysis when it is "infinite" or UCI_AnalyseMode is on: it
// then skips the book and searches at full strength.  Only "infinite" goes
// on deepening after a mate or with a single legal move.
extern bool uciInfinite;
extern bool uciAnalyseMode;
extern bool uciAnalysis;
// The threads of the game's searches (xboard's "cores", UCI's "Threads"),
// from 1 to MAX_SEARCH_THREADS; each search takes the value in force when
// it is woken.
extern int searchThreadSetting;
// The options of a search the search thread is about to start: UCI's lines,
// root moves and node limit, the level unless the search is an analysis
// (the smaller node budget of the two counts), and the threads (one for a
// search with a node budget or on node time).
void prepareRootOptions(RootOptions* options);

}  // namespace varno
