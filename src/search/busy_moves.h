// Moves that another search thread is searching right now.  With several
// threads, a thread that comes to a move at a deep enough node, which some
// other thread has begun to search from the same position and not yet
// finished, puts it off to the end of the node's move list: by the time it
// gets back to it the other thread's result is usually in the
// transposition table, and meanwhile it searches the node's other moves
// instead of the same subtree a second time.  The table is small and
// lossy: two moves may share a slot, a mark may be overwritten or cleared
// by another move's; that only puts off a move that need not be, or not
// one that could be.  With one thread nothing is marked and nothing put
// off.
#pragma once

#include <atomic>
#include <cstdint>

#include "position/position.h"

namespace varno {

constexpr uint32_t BUSY_MOVE_SLOTS = 1u << 15;
// Set at the start of every search: whether more than one thread searches
// it, and so whether moves are marked and put off.
extern bool busyMovesMarked;
// Nodes with less depth left than this (1/256 ply) put nothing off: their
// subtrees are too small to be worth a second pass.
constexpr int BUSY_MOVE_MIN_DEPTH = 3 * 256;
extern std::atomic<uint64_t> busyMoves[BUSY_MOVE_SLOTS];

// The mark of a move from the position with this key (never 0 in
// practice; a 0 mark would only never be found).
inline uint64_t busyMoveMark(uint64_t key, const Move& m) {
    const uint64_t move = static_cast<uint64_t>(m.from) | static_cast<uint64_t>(m.to) << 16 |
                          static_cast<uint64_t>(m.kind) << 32;
    return key ^ (move * 0x9E3779B97F4A7C15ull);
}
inline std::atomic<uint64_t>& busyMoveSlot(uint64_t mark) {
    return busyMoves[(mark >> 40) & (BUSY_MOVE_SLOTS - 1)];
}
inline bool moveIsBusy(uint64_t mark) {
    return busyMoveSlot(mark).load(std::memory_order_relaxed) == mark;
}
inline void markMoveBusy(uint64_t mark) { busyMoveSlot(mark).store(mark, std::memory_order_relaxed); }
// Clears the mark if it is still this move's.
inline void clearBusyMove(uint64_t mark) {
    std::atomic<uint64_t>& slot = busyMoveSlot(mark);
    if (slot.load(std::memory_order_relaxed) == mark) slot.store(0, std::memory_order_relaxed);
}

}  // namespace varno
