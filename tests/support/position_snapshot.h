// A snapshot of everything make and unmake must restore, for the position
// tests and the fuzz targets.  Plain arrays only: no allocation and no
// GoogleTest, so a fuzz target can take one per move.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "position/position.h"

namespace varno_test {

struct PositionSnapshot {
    std::array<int32_t, varno::BOARD_CELLS> board;
    // Each list sorted, so that lists compare as sets, with its count as
    // stored (also when it is out of range).
    std::array<std::array<int, varno::LIST_ROOM>, 13> lists;
    std::array<int, 13> listCounts;
    varno::KeySet keys;
    int32_t nonPawnMaterial, epSquare, castling, halfmoveClock, sideToMove;
    const varno::UndoEntry* undoTop;
};

inline PositionSnapshot takeSnapshot(const varno::Position* pos = &varno::position) {
    PositionSnapshot s;
    std::copy(std::begin(pos->board), std::end(pos->board), s.board.begin());
    for (int i = 0; i < 13; ++i) {
        const varno::PieceList& l = pos->pieceLists[i];
        const int n = std::clamp(l.count, 0, varno::LIST_ROOM);
        s.lists[i].fill(0);
        std::copy(l.squares, l.squares + n, s.lists[i].begin());
        std::sort(s.lists[i].begin(), s.lists[i].begin() + n);
        s.listCounts[i] = l.count;
    }
    s.keys = pos->keys;
    s.nonPawnMaterial = pos->nonPawnMaterial;
    s.epSquare = pos->epSquare;
    s.castling = pos->castling;
    s.halfmoveClock = pos->halfmoveClock;
    s.sideToMove = pos->sideToMove;
    s.undoTop = pos->undoTop;
    return s;
}

// Empty when equal, otherwise the first difference found.
inline std::string snapshotDifference(const PositionSnapshot& a, const PositionSnapshot& b) {
    for (int c = 0; c < varno::BOARD_CELLS; ++c)
        if (a.board[c] != b.board[c]) return "board cell " + std::to_string(c);
    for (int i = 0; i < 13; ++i)
        if (a.listCounts[i] != b.listCounts[i] || a.lists[i] != b.lists[i])
            return "piece list " + std::to_string(i - 6);
    if (std::memcmp(&a.keys, &b.keys, sizeof a.keys) != 0) return "keys";
    if (a.nonPawnMaterial != b.nonPawnMaterial) return "nonPawnMaterial";
    if (a.epSquare != b.epSquare) return "epSquare";
    if (a.castling != b.castling) return "castling";
    if (a.halfmoveClock != b.halfmoveClock) return "halfmoveClock";
    if (a.sideToMove != b.sideToMove) return "sideToMove";
    if (a.undoTop != b.undoTop) return "undoTop";
    return "";
}

}  // namespace varno_test
