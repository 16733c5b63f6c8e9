// Shared set-up of the search tests: a game position from FEN and the state
// a search starts from (clean table, counters, stamps, no limits).
#pragma once

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "eval/eval.h"
#include "movegen/movegen.h"
#include "position/position.h"
#include "search/gamelog.h"
#include "search/iterate.h"
#include "search/search_record.h"
#include "search/thinking.h"
#include "search/threads.h"
#include "search/timeman.h"
#include "search/ttable.h"
#include "test_support.h"

namespace search_test {

inline varno::Position* P() { return &varno::position; }
// The main search's record, on the game position: what the tests search with.
inline varno::SearchRecord* T() { return &varno::mainSearch; }

// Sets up fen and everything alphaBeta and quiesce expect from the root
// search, without running it.
inline void prepareSearch(const char* fen) {
    varno_test::setupFen(fen);
    varno::Position* pos = P();
    pos->depthLimit = pos->undoTop + 64;
    // Clean maps as well as stamps, as the root search leaves them.
    std::memset(pos->checkStamps, 0, sizeof pos->checkStamps);
    pos->whiteCheckStamp = pos->blackCheckStamp = 1;
    varno::hashClear();
    varno::softTimeLimit = varno::hardTimeLimit = 0;
    varno::beginSearch(varno::DEFAULT_ROOT_OPTIONS);
    varno::postEnabled = false;
    varno::gameLogEnabled = false;
}

// The generated move with the given coordinate text; fails the test if absent.
inline varno::Move findMove(const char* text) {
    varno::Move list[varno::MAX_MOVES];
    varno::Move* end = varno::generateMoves(P(), list);
    char buf[8];
    for (varno::Move* m = list; m < end; ++m)
        if (std::strcmp(varno::moveToCoordinate(*m, buf), text) == 0) return *m;
    ADD_FAILURE() << "no move " << text;
    return varno::Move{};
}

inline std::string coordinate(const varno::Move& m) {
    char buf[8];
    return varno::moveToCoordinate(m, buf);
}

// Makes m as the search does (side flipped after the make).
inline void play(const varno::Move& m) {
    varno::makeMove(P(), m);
    P()->sideToMove = -P()->sideToMove;
}
inline void takeBack() {
    P()->sideToMove = -P()->sideToMove;
    varno::unmakeMove(P());
}

// The static value the quiescence search stands pat on.
inline float standPat() {
    varno::Position* pos = P();
    return pos->sideToMove * (varno::evaluatePosition(pos) + pos->undoTop->move.score) + 0.125f;
}

}  // namespace search_test
