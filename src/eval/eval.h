// Evaluation: start-up tables, root preprocessing of the piece-square
// tables, static evaluation with its caches, and table sizing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "position/position.h"

namespace varno {

// One allocated table: the pawn cache, the two piece caches and the
// transposition table share this descriptor.
struct TableDescriptor {
    uint64_t byteSize;
    uint64_t entryCount;      // a power of two
    uint64_t indexMask;
    void* storage;
    uint32_t entrySize;
};

// --- Start-up tables (read-only after initEvalTables) -----------------------
constexpr int PHASE_ENTRIES = 256;       // indexed by nonPawnMaterial
constexpr int ATTACK_ENTRIES = 64;       // indexed by a king-attack sum
extern float middlegameWeight[PHASE_ENTRIES];
extern float endgameWeight[PHASE_ENTRIES];
extern int32_t attackScale[ATTACK_ENTRIES];
// [piece index - 1 for rook, bishop, queen, knight][drank + 7][dfile + 7],
// displacement = piece square minus king square.  A row holds 16 entries
// (the last is never used), as a rank holds 16 square numbers: the entry of
// a piece lies 16 * drank + dfile entries from the centre entry [7][7],
// which is its square number minus the king's.
constexpr int PROXIMITY_ROW = 16;
extern int32_t kingProximity[4][15][PROXIMITY_ROW];

// Phase index of a material count, kept inside the weight tables.
inline int phaseIndex(int nonPawnMaterial) {
    return nonPawnMaterial < 0 ? 0 : nonPawnMaterial > 255 ? 255 : nonPawnMaterial;
}

void initEvalTables();

// --- Root preprocessing ------------------------------------------------------
// Rebuilds the twelve piece-square tables and the base score (the score of
// the move at undoTop) for the position, and writes "eval.csv" unless
// evalFileEnabled is cleared (fuzzing and tests that set up positions by
// the thousand; the engine always writes it).
void preprocessRoot(Position* pos);
extern bool evalFileEnabled;
// Writes the white and the black table of piece kind (1..6) from a
// middlegame and an endgame base table (1/64 pawn, White's view, laid out as
// a board is printed: row 0 is rank 8) blended by the phase, plus the piece
// value in pawns.
void buildPieceTable(Position* pos, int kind, const int8_t middlegameTable[8][8],
                     const int8_t endgameTable[8][8], float value);
// Adds amount to rayPiece's table and amount/2 to queenPiece's table (own
// value: subtracted for black pieces) along a ray; the amount halves behind
// every pawn.
void addKingRay(Position* pos, int startFile, int startRank, int fileStep, int rankStep,
                int rayPiece, int queenPiece, float amount);
// Prints "%c%c %f!=%f\n" for every square where a white table is not the
// negated mirror of the black one.
void checkTableSymmetry(Position* pos);

// --- Static evaluation ------------------------------------------------------
struct PawnCacheEntry {
    uint32_t check;              // high half of pawnKey
    int16_t pawnScore;
    int16_t whiteKingSafety;
    int16_t blackKingSafety;     // from White's point of view
    int16_t spare;               // never written
};
static_assert(sizeof(PawnCacheEntry) == 12);

struct PieceCacheEntry {
    uint32_t check;              // high half of the side's piece key
    int16_t bishopPair;          // +16 / -16 for two bishops
    int16_t kingAttack;          // +attackScale (White), -attackScale (Black)
};
static_assert(sizeof(PieceCacheEntry) == 8);

// The pawn cache (keyed by pawnKey) and the white and black piece caches
// (keyed by whitePieceKey and blackPieceKey) that one search thread reads
// and fills.  Every search thread has caches of its own: an entry is
// written in three parts, and one thread must never read an entry another
// is still writing.
struct EvalCaches {
    TableDescriptor pawns, whitePieces, blackPieces;
};
// The game's caches: those of the main search, which the commands size.
extern EvalCaches gameCaches;
inline TableDescriptor& pawnCacheTable = gameCaches.pawns;
inline TableDescriptor& whitePieceCacheTable = gameCaches.whitePieces;
inline TableDescriptor& blackPieceCacheTable = gameCaches.blackPieces;

// Positional score in pawns (a multiple of 1/64) from White's point of
// view, through the given caches (the game's by default).
// Inline (eval/evaluate_inline.h): the searches call it at every node, and
// the path of three hits is short.
inline float evaluatePosition(Position* pos, EvalCaches* caches);
inline float evaluatePosition(Position* pos) { return evaluatePosition(pos, &gameCaches); }
// The evaluation when at least one of the three entries E, W, B (pawn,
// white and black piece entry of the position) is missing: fills the
// missing ones, then combines.  Out of line (evaluate.cpp), so that the
// path of three hits calls nothing.
float evaluateFilling(Position* pos, PawnCacheEntry* E, PieceCacheEntry* W, PieceCacheEntry* B);

// Starts loading the three cache entries evaluatePosition will read for a
// position with these keys.  The caches are far larger than the processor's
// caches, so a probe is often a miss; the search asks for a child's entries
// as soon as it has made the move.  A pawn entry (12 bytes) can straddle
// two cache lines: both are asked for.  Always inlined: GCC takes a
// function whose only effect is a prefetch for one without any effect and
// drops the calls to it, prefetches and all.
[[gnu::always_inline]] inline void prefetchEvalEntries(const EvalCaches* caches,
                                                      const KeySet& keys) {
    const char* pawn = static_cast<const char*>(caches->pawns.storage) +
                       (static_cast<uint32_t>(keys.pawnKey) & caches->pawns.indexMask) *
                           sizeof(PawnCacheEntry);
    const char* white = static_cast<const char*>(caches->whitePieces.storage) +
                        (static_cast<uint32_t>(keys.whitePieceKey) &
                         caches->whitePieces.indexMask) * sizeof(PieceCacheEntry);
    const char* black = static_cast<const char*>(caches->blackPieces.storage) +
                        (static_cast<uint32_t>(keys.blackPieceKey) &
                         caches->blackPieces.indexMask) * sizeof(PieceCacheEntry);
    __builtin_prefetch(pawn);
    __builtin_prefetch(pawn + sizeof(PawnCacheEntry) - 1);
    __builtin_prefetch(white);
    __builtin_prefetch(black);
}

// The terms behind the cache entries, in 1/64 pawn from White's point of
// view: the pawn structure, one side's king shelter (side +1 or -1, the
// cache's whiteKingSafety / blackKingSafety) and one side's king-attack sum
// of proximity points against the enemy king.
int pawnStructureScore(const Position* pos);
int kingShelterScore(const Position* pos, int side);
int attackSum(const Position* pos, int side);
// Writes pawnScore and both shelters of a pawn-cache entry (not check, not
// the spare field).
void fillPawnEntry(const Position* pos, PawnCacheEntry* entry);

// (Re)allocates a table of entries of entrySize bytes to the largest
// power-of-two entry count that fits into min(requestedBytes, physical
// memory), halving the byte count while allocation fails, and zeroes it.
// bucketEntries is the number of entries a probe reads from its index (1
// for the caches, 2 for the transposition table's buckets): the table gets
// at least one bucket, and indexMask = entryCount - bucketEntries keeps
// every index at the start of a whole bucket.  If not even one bucket can
// be allocated the table is left with no storage and entryCount 0.
void sizeTable(TableDescriptor* table, uint32_t requestedBytes, uint32_t entrySize,
               uint32_t bucketEntries);
inline void sizePawnCache(uint32_t requestedBytes) {
    sizeTable(&pawnCacheTable, requestedBytes, sizeof(PawnCacheEntry), 1);
}
// Both piece caches, each to the requested size.
inline void sizePieceCaches(uint32_t requestedBytes) {
    sizeTable(&whitePieceCacheTable, requestedBytes, sizeof(PieceCacheEntry), 1);
    sizeTable(&blackPieceCacheTable, requestedBytes, sizeof(PieceCacheEntry), 1);
}
// Pieces of the sizing, for the commands and tests: the machine's physical
// memory in bytes, and the entry count granted for a byte count.
uint64_t physicalMemoryBytes();
uint64_t tableEntryCount(uint64_t bytes, uint32_t entrySize, uint64_t minimumEntries);

// The "eval" command: prints the base score, the positional score and their
// sum for the game position, one labelled "%+f" line each.
void evalCommand();

}  // namespace varno

#include "eval/evaluate_inline.h"
