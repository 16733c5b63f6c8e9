// Search: transposition table, iterative deepening and root search,
// alpha-beta, quiescence, time management, thinking output and game log.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "eval/eval.h"
#include "position/position.h"
#include "position/units.h"

namespace varno {

// --- Transposition table -----------------------------------------------------
// Written down first by the alpha-beta code, which probes the table inline at
// node entry and for preCut; the table's own code (store, probe, clear, sizing)
// defines hashTable and the functions.  Keep the layout: 12 bytes.
//
// Every search starts on a table that behaves as cleared, without writing
// the whole table: each entry carries the generation of the search that
// wrote it, and an entry of another generation reads as a cleared entry
// (check 0, depth 0, no move, no bound, empty).  hashNewSearch starts the
// next generation; the generations run 1 .. HASH_GENERATIONS and then from
// 1 again, and each start wipes one of HASH_GENERATIONS equal slices of the
// table, so that by the time a generation comes round again every entry of
// its last turn has been wiped.  hashClear wipes the whole table and sets
// the generation to 0, which no search start gives.
struct HashEntry {
    uint32_t check;          // high half of hashKey
    int16_t score;           // 1/64 pawn
    int16_t depth;           // 1/256 ply
    uint8_t from : 7;        // square number of the best move's from-square
    uint8_t anyDepth : 1;    // valid at every depth (no legal move)
    uint8_t to : 7;
    uint8_t empty : 1;       // not written in this generation
    uint16_t kind : 4;       // best move's kind & 15
    uint16_t bound : 2;      // HashBound
    uint16_t generation : 10;
};
static_assert(sizeof(HashEntry) == 12);
constexpr uint16_t HASH_GENERATIONS = 1023;
// The generation of the running search (plain state of the table, like
// its storage; the tests may set it).
extern uint16_t hashGeneration;
inline bool isCurrent(const HashEntry* entry) { return entry->generation == hashGeneration; }

enum HashBound : uint8_t { BOUND_NONE = 0, BOUND_EXACT = 1, BOUND_UPPER = 2, BOUND_LOWER = 3 };

// Entries 2k and 2k + 1 form a bucket: indexMask is entryCount - 2.
constexpr uint32_t HASH_BUCKET_ENTRIES = 2;
extern TableDescriptor hashTable;
// Sizes the table and leaves it cleared.
void sizeHashTable(uint32_t requestedBytes);
inline HashEntry* hashEntries() { return static_cast<HashEntry*>(hashTable.storage); }
inline uint32_t hashBucket(uint64_t key, int32_t side) {
    return (static_cast<uint32_t>(key) ^ static_cast<uint32_t>(side)) &
           static_cast<uint32_t>(hashTable.indexMask);
}
// Starts loading the bucket of a position that is about to be probed
// (always inlined, as prefetchEvalEntries is).
[[gnu::always_inline]] inline void prefetchHashBucket(uint64_t key, int32_t side) {
    __builtin_prefetch(hashEntries() + hashBucket(key, side));
}
void hashClear();
void hashNewSearch();
// A key whose high half is 0 matches an entry of another generation, which
// reads as cleared: the entry is made a cleared one of this generation.
HashEntry* hashProbeZeroCheck(HashEntry* slot);
// The entry of the position with this key and side to move: slot 0 if its
// check matches the key's high half, else slot 1 if its check does, else
// nullptr.  Depth, bound and empty play no part; the caller judges them.
inline HashEntry* hashProbe(uint64_t key, int32_t side) {
    HashEntry* slot = hashEntries() + hashBucket(key, side);
    const uint32_t check = static_cast<uint32_t>(key >> 32);
    if (check == 0) return hashProbeZeroCheck(slot);
    if (slot[0].check == check && isCurrent(slot)) return slot;
    if (slot[1].check == check && isCurrent(slot + 1)) return slot + 1;
    return nullptr;
}
inline HashEntry* hashProbe(const Position* pos) {
    return hashProbe(pos->keys.hashKey, pos->sideToMove);
}
// The best move an entry carries, as a Move with from, to and kind (the
// squares are stored as square numbers); from = to = 0 when it has none.
inline Move storedMove(const HashEntry* entry) {
    Move m{};
    m.from = entry->from * 4;
    m.to = entry->to * 4;
    m.kind = entry->kind;
    return m;
}
void hashStore(Position* pos, int depth, float score, float alpha, float beta, Move bestMove,
               bool anyDepth);

// --- Iterative deepening and results ---------------------------------------
extern Move rootBestMove;
extern float rootBestScore;
extern int iterationDepth;
extern int64_t solutionTime;
extern int64_t solutionNodes;
extern Move expectedMove;
// Every best move of a test position whose "bm" lists several (expectedMove
// is the first of them); filled by the front end's test-suite command, count
// 0 until then.  The root search takes any of them as the expected move.
constexpr int EXPECTED_MOVES_ROOM = 8;
extern Move expectedMoves[EXPECTED_MOVES_ROOM];
extern int expectedMoveCount;
inline bool isExpectedMove(const Move& m) {
    if (m.from == expectedMove.from && m.to == expectedMove.to) return true;
    for (int i = 0; i < expectedMoveCount; i++)
        if (m.from == expectedMoves[i].from && m.to == expectedMoves[i].to) return true;
    return false;
}
extern uint64_t moves, qMoves, Pos, qPos;
extern std::atomic<uint8_t> abortSearch;
// Taken just after the table clear; the benchmarks time searches from it.
extern int64_t rateStartTime;
// Root best score of the last iteration that did not end the search.
extern float previousBestScore;
// Root moves left after the last iteration (illegal ones deleted).
extern int rootMoveCount;
void iterate(int maxDepth);

float alphaBeta(Position* pos, int nullReduction, bool verify, float alpha, float beta, int depth);
// A mate score loses one for every ply it travels up.
inline float mateDistance(float v) { return v > MATE_BOUND ? v - 1.0f : v; }
// The depth extension alphaBeta gives move m at a node of the given depth
// with moveCount generated moves (1/256 ply).
int moveExtension(const Move& m, int depth, int moveCount);
// Material of the side to move for the null-move test (more than 10 is
// needed): 10 per rook, 6 per bishop or knight, 18 per queen, 1 per pawn.
int nullMoveMaterial(const Position* pos);
float quiesce(Position* pos, float alpha, float beta);

// --- Time management ---------------------------------------------------------
extern RelaxedAtomic<int64_t> remainingTime[3];
extern RelaxedAtomic<int32_t> movesToGo[3];
extern RelaxedAtomic<int> runningClock;
// Atomic because a ponder hit gives the running search the engine's clock:
// the main thread moves the start and sets the limits while it searches.
extern std::atomic<int64_t> softTimeLimit, hardTimeLimit, searchStartTime;
extern RelaxedAtomic<double> lastClockReading;     // clockMicros at the last timeStep, 0.0 before
void resetClocks();
void timeStep();
// timeStep with the side whose clock starts given, for a step taken while a
// search owns the position (a ponder hit).
void timeStepForSide(int side);

// --- Thinking output and game log -------------------------------------------
extern RelaxedAtomic<bool> postEnabled;
extern RelaxedAtomic<bool> gameLogEnabled;
extern FILE* gameLogFile;
void printThinking(Move head, float score, int depth);
// The principal variation from head through the table's best moves; out
// needs VARIATION_TEXT_ROOM bytes.
constexpr int VARIATION_TEXT_ROOM = 128 * 1024;
void variationText(Move head, char* out);
// The score as the game log writes it (static buffer).
const char* scoreText(float score);
void openGameLog();
void writeBoardDiagram(const Position* pos, FILE* file);
char* positionLine(const Position* pos, char* out);

}  // namespace varno
