// Search: transposition table, iterative deepening and root search,
// alpha-beta, quiescence, time management, thinking output and game log.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "eval/eval.h"
#include "position/position.h"

namespace varno {

// --- Transposition table -----------------------------------------------------
// Written down first by the alpha-beta code, which probes the table inline at
// node entry and for preCut; the table's own code (store, probe, clear, sizing)
// defines hashTable and the three functions.  Keep the layout: 12 bytes.
struct HashEntry {
    uint32_t check;          // high half of hashKey
    int16_t score;           // 1/64 pawn
    int16_t depth;           // 1/256 ply
    uint8_t from : 7;        // square number of the best move's from-square
    uint8_t anyDepth : 1;    // valid at every depth (no legal move)
    uint8_t to : 7;
    uint8_t empty : 1;       // not written since the last clear
    uint8_t kind : 4;        // best move's kind & 15
    uint8_t bound : 2;       // HashBound
    uint8_t spare : 2;
    uint8_t spare2;
};
static_assert(sizeof(HashEntry) == 12);

enum HashBound : uint8_t { BOUND_NONE = 0, BOUND_EXACT = 1, BOUND_UPPER = 2, BOUND_LOWER = 3 };

// Entries 2k and 2k + 1 form a bucket: indexMask is entryCount - 2.
extern TableDescriptor hashTable;
inline HashEntry* hashEntries() { return static_cast<HashEntry*>(hashTable.storage); }
inline uint32_t hashBucket(uint64_t key, int32_t side) {
    return (static_cast<uint32_t>(key) ^ static_cast<uint32_t>(side)) &
           static_cast<uint32_t>(hashTable.indexMask);
}
// Starts loading the bucket of a position that is about to be probed.
inline void prefetchHashBucket(uint64_t key, int32_t side) {
    __builtin_prefetch(hashEntries() + hashBucket(key, side));
}
void hashClear();
// The entry whose check matches the position (slot 0 first), or nullptr.
HashEntry* hashProbe(Position* pos);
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

// --- Root options: several best lines, restricted root moves, weaker play ---
// The root search can rank several root moves with exact scores (each is
// searched with the window that opens at the score of the last of the lines
// so far, so it either joins the lines with its exact score or is known to
// be worse), search only some of the root moves, stop after a number of
// nodes, and play a move a little below the best.  The defaults are one
// line, every move, no node budget and always the best move: the search as
// it has always been.  Every caller of iterate but the search thread keeps
// the defaults.
constexpr int MAX_ROOT_LINES = 64;
struct RootOptions {
    int lines;                 // root moves ranked with exact scores, 1..MAX_ROOT_LINES
    int shownLines;            // of them reported (1: a thinking line at every new best move)
    uint64_t nodeBudget;       // nodes (moves + qMoves) after which the search stops; 0 none
    float choiceMargin;        // pawns below the best line a move may be chosen at random; 0 never
    int searchMoveCount;       // 0: every root move
    Move searchMoves[MAX_MOVES];
};
constexpr RootOptions DEFAULT_ROOT_OPTIONS = {1, 1, 0, 0.0f, 0, {}};
// The options of the running search (read by iterate on its own thread).
extern RootOptions rootOptions;

// A ranked root move: its exact score and the depth (1/256 ply) of the
// iteration that found it.
struct RootLine {
    Move move;
    float score;
    int depth;
};
// The lines of the current iteration, best first.
extern RootLine rootLines[MAX_ROOT_LINES];
extern int rootLineCount;
// A search starts without lines; each iteration starts its own.
void startRootLines();
void beginRootLines();
// A root move must score above this to join the lines (-512 until there
// are as many lines as wanted).
float rootLineThreshold();
// Ranks a move that scored above the threshold; returns its place, 0 best
// (a score not above it changes nothing and returns the number of lines
// wanted).
int insertRootLine(const Move& move, float score, int depth);
// True when every line holds a mate score (no line needs more depth).
bool rootLinesAllMates();
// The iteration has searched every root move: its lines are kept.
void completeRootLines();
// What the search reports and plays from at its end: this iteration's
// lines, then the last complete iteration's lines of the moves this
// iteration has not ranked yet, at most rootOptions.lines.
int finalRootLines(RootLine* out);
// Removes the root moves that are not among rootOptions.searchMoves (when
// there are any); returns the new end of the list.
Move* restrictRootMoves(Move* first, Move* last);

// A weaker level's choice among the lines: each line's score is raised by
// margin times a number in [0, 1) from random (one per line), and the line
// with the highest raised score is played.  Lines more than margin below
// the best are never chosen; margin 0 always chooses the first.
int chooseLineAtRandom(const RootLine* lines, int count, float margin, uint64_t (*random)());
// The generator the engine uses for that choice (seeded once per run).
uint64_t levelRandom();

// The search stops (as on a time-out) once moves + qMoves reach this count:
// a weaker level's node budget, UINT64_MAX without one.  Set by iterate.
extern uint64_t searchNodeStop;
float alphaBeta(Position* pos, int nullReduction, bool verify, float alpha, float beta, int depth);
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
// Reports several lines (best first) with the same time and node count:
// to linesReporter when one is set (UCI), otherwise the first line as a
// thinking line; the game log gets the first line.
void printRootLines(const RootLine* lines, int count);
using LinesReporter = void (*)(const RootLine* lines, int count, int64_t elapsedMicros);
extern LinesReporter linesReporter;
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
