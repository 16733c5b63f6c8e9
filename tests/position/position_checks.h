// Helpers of the position tests: a snapshot of everything make/unmake must
// restore, and recomputations from scratch of what the primitives keep
// incrementally.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "position/position.h"

namespace varno_test {

struct PositionSnapshot {
    std::array<int32_t, varno::BOARD_CELLS> board;
    std::array<std::vector<int>, 13> lists;   // sorted: lists compare as sets
    varno::KeySet keys;
    int32_t nonPawnMaterial, epSquare, castling, halfmoveClock, sideToMove;
    const varno::UndoEntry* undoTop;
};

inline PositionSnapshot takeSnapshot(const varno::Position* pos = &varno::position) {
    PositionSnapshot s;
    std::copy(std::begin(pos->board), std::end(pos->board), s.board.begin());
    for (int i = 0; i < 13; ++i) {
        const varno::PieceList& l = pos->pieceLists[i];
        s.lists[i].assign(l.squares, l.squares + std::clamp(l.count, 0, varno::LIST_ROOM));
        if (l.count < 0 || l.count > varno::LIST_ROOM) s.lists[i].push_back(-1000 - l.count);
        std::sort(s.lists[i].begin(), s.lists[i].end());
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
        if (a.lists[i] != b.lists[i]) return "piece list " + std::to_string(i - 6);
    if (std::memcmp(&a.keys, &b.keys, sizeof a.keys) != 0) return "keys";
    if (a.nonPawnMaterial != b.nonPawnMaterial) return "nonPawnMaterial";
    if (a.epSquare != b.epSquare) return "epSquare";
    if (a.castling != b.castling) return "castling";
    if (a.halfmoveClock != b.halfmoveClock) return "halfmoveClock";
    if (a.sideToMove != b.sideToMove) return "sideToMove";
    if (a.undoTop != b.undoTop) return "undoTop";
    return "";
}

// Empty when board, lists, keys and material all agree with each other and
// the border is intact; otherwise what disagrees (the engine's own check).
inline std::string consistencyFault(const varno::Position* pos = &varno::position) {
    char why[128];
    return varno::positionFault(pos, why, sizeof why) ? why : "";
}

// Hand-written move record.
inline varno::Move makeMoveRecord(int piece, int kind, int from, int to, bool captures = false,
                                  bool checks = false) {
    varno::Move m{};
    m.piece = static_cast<int8_t>(piece);
    m.kind = static_cast<uint8_t>(kind);
    m.from = from;
    m.to = to;
    m.captures = captures;
    m.checks = checks;
    return m;
}

// Square code of a square name such as "e4".
inline int sq(const char* name) { return varno::squareCode(name[0] - 'a', name[1] - '1'); }

}  // namespace varno_test
