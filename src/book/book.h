// Opening book: the book file and its probe, book minimax and rewrite.
#pragma once

#include <cstdint>
#include <cstdio>

#include "position/position.h"
#include "position/units.h"

namespace varno {

// 16-byte little-endian record of the book files.
struct BookEntry {
    uint32_t keyLow;
    uint32_t keyHigh;
    float score;
    uint32_t reserved;
};
static_assert(sizeof(BookEntry) == 16);

extern BookEntry* book;
extern int64_t bookCount;
extern RelaxedAtomic<bool> bookDisabled;

// Reads "openings.bin" from the working directory, or, when there is none,
// the installed book (INSTALLED_BOOK_FOLDER beside the binary's folder);
// once per run.
void loadBook();
int compareBookEntries(const void* a, const void* b);
Move* bookMoves(Position* pos, Move* list);
Move chooseBookMove(Move* list, Move* end);
void rewriteBook();

// --- Book file helpers (book_file.cpp) ---------------------------------------
constexpr const char BOOK_FILE_NAME[] = "openings.bin";
constexpr const char REWRITTEN_BOOK_FILE_NAME[] = "openings.tmp";
// Where an installed engine keeps its book, from the folder of its binary.
constexpr const char INSTALLED_BOOK_FOLDER[] = "../share/varno";

// Book key of the position just reached: hashKey XOR the side that made the
// move, sign-extended (XOR 1 after a White move, XOR ~0 after a Black one).
inline uint64_t bookKey(const Position* pos, int mover) {
    return pos->keys.hashKey ^ static_cast<uint64_t>(static_cast<int64_t>(mover));
}
inline uint64_t entryKey(const BookEntry& entry) {
    return (static_cast<uint64_t>(entry.keyHigh) << 32) | entry.keyLow;
}
inline BookEntry makeBookEntry(uint64_t key, float score) {
    return BookEntry{static_cast<uint32_t>(key), static_cast<uint32_t>(key >> 32), score, 0};
}

// Binary search of the loaded book; nullptr when the key is absent.
const BookEntry* findBookEntry(uint64_t key);
// Reads a whole book file; false (and *count 0) when it cannot be read whole.
bool readBookFile(const char* path, BookEntry** entries, int64_t* count);
// Writes records in file byte order; false on a write error.
bool writeBookFile(FILE* file, const BookEntry* entries, int64_t count);
// Drops the loaded book so that the next loadBook reads the file again
// (tests and tools; the engine loads once per run).
void forgetBook();

// --- Book minimax (book_minimax.cpp) -----------------------------------------
// Depth of the search at each end position of the book, 1/256 ply: four
// plies and the quiescence search, a fraction of a second per end position,
// so a book of a few thousand positions is rescored in a minute or two.
constexpr int BOOK_LEAF_DEPTH = 4 * ONE_PLY;
constexpr uint32_t POSITION_TABLE_SLOTS = 1u << 21;

// Scores of the positions scored so far in this run, keyed like the book.
extern BookEntry positionTable[POSITION_TABLE_SLOTS];
extern uint32_t positionTableUsed;
// Room of the output buffer of the current walk (2 * bookCount).
extern int64_t bookOutputRoom;
// End positions reached in the current walk (the "endpoints" of the leaf line).
extern int bookLeafCount;
// Set when the position table is full: the walk unwinds without scoring more.
extern bool bookWalkStopped;

float bookMinimax(Position* pos, BookEntry* out, int64_t* written);

// --- Polyglot books (polyglot_*.cpp) -----------------------------------------
// The opening books most users have: 16-byte big-endian records (key, move,
// weight, learn) sorted by key, where the key is the Polyglot hash of the
// position the move is played in.  When one is in use the root search asks
// it before the own book; without one nothing of it runs.
constexpr int POLYGLOT_RANDOM_COUNT = 781;
extern const uint64_t POLYGLOT_RANDOM[POLYGLOT_RANDOM_COUNT];
// The Polyglot hash of the position with its side to move.
uint64_t polyglotKey(const Position* pos);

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

// The root search's book move: the Polyglot book's first, then the own
// book's.  When [allowedFirst, allowedLast) holds moves, only those are
// played (UCI's "go searchmoves").  False when neither book has one, and
// always in a Chess960 position.
bool chooseRootBookMove(Position* pos, const Move* allowedFirst, const Move* allowedLast,
                        Move* out);

}  // namespace varno
