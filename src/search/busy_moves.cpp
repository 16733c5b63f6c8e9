/*
 * Holds the move marks that all search threads share.
 */
#include "search/busy_moves.h"

namespace varno {

// Static storage starts zeroed, so every slot begins empty.
std::atomic<uint64_t> busyMoves[BUSY_MOVE_SLOTS];
bool busyMovesMarked = false;

}  // namespace varno
