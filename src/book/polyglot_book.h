// Polyglot books: the file read record by record, its moves of a position
// and the weighted pick.
#pragma once

#include <cstdint>

#include "position/position.h"

namespace varno {

// The file is read record by record where a probe needs it, never loaded
// whole, so a book of any size costs no memory.
constexpr int POLYGLOT_PATH_ROOM = 4096;
enum class PolyglotResult {
    OK,
    NAME_TOO_LONG,      // POLYGLOT_PATH_ROOM bytes or more
    CANNOT_OPEN,
    NOT_A_FILE,         // a directory, a device, a pipe
    CANNOT_READ,
    EMPTY,              // not one whole record
    UNSORTED,           // keys out of order: no Polyglot book
};
struct PolyglotStatus {
    PolyglotResult result;
    int64_t entries;          // whole records
    int64_t trailingBytes;    // a last, partial record, ignored
};
// Puts the book at path in use in place of the one in use; after a failure
// none is in use.  Main thread, search thread idle.
PolyglotStatus openPolyglotBook(const char* path);
void closePolyglotBook();
bool polyglotBookInUse();

// A legal move of a book position with the weight of its entries.
struct PolyglotMove {
    Move move;
    uint32_t weight;
};
// Entries read for one key at most: more than any position has moves.
constexpr int POLYGLOT_ENTRIES_PER_KEY = 1024;
// The book's moves of the position that are legal there, in file order,
// with castling (written as the king taking its own rook) as the engine's
// castling move; entries naming the same move add their weights.  Returns
// the number written to out (room for MAX_MOVES); 0 without a book.
int polyglotMoves(Position* pos, PolyglotMove* out);
// One of the moves, each in proportion to its weight; false when all
// weights are 0.  The pick has a generator of its own, so that the own
// book's choice (the standard library's rand) is not disturbed by it.
bool choosePolyglotMove(const PolyglotMove* moves, int count, Move* out);
// Seeds the pick's generator; until then it is seeded from the clock and
// the process id at its first use.
void seedPolyglotRandom(uint64_t seed);
// True when the Polyglot book in use has a move to play in the position.
bool polyglotHasMove(Position* pos);

}  // namespace varno
