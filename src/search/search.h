// Search: transposition table, iterative deepening and root search,
// alpha-beta, quiescence, time management, thinking output and game log;
// the new game and the refresh of the game position.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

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
// The search threads share the table: one may read an entry while another
// rewrites it.  The search reads and writes entries only through readSlot,
// writeSlot and hashFind, word by word with relaxed atomic loads and
// stores, into and out of a copy that it then reads at leisure.  A read may
// still meet an entry half rewritten.  While more than one thread searches
// (hashChecksData, set at the search's start), the check word is stored
// XOR-ed with the two data words, so that such a mixture matches no key
// and costs only a wasted probe; with one thread the entries are stored
// as they have always been.  Entries of another generation never match, so
// a search does not meet entries stored the other way.
extern bool hashChecksData;
using HashWord [[gnu::may_alias]] = uint32_t;
inline uint32_t loadHashWord(const HashEntry* slot, int i) {
    return __atomic_load_n(reinterpret_cast<const HashWord*>(slot) + i, __ATOMIC_RELAXED);
}
inline void storeHashWord(HashEntry* slot, int i, uint32_t word) {
    __atomic_store_n(reinterpret_cast<HashWord*>(slot) + i, word, __ATOMIC_RELAXED);
}
// The entry of a slot, its check the key's high half it was stored for (a
// half-rewritten entry gets the check of no key).
inline HashEntry readSlot(const HashEntry* slot) {
    uint32_t words[3] = {loadHashWord(slot, 0), loadHashWord(slot, 1), loadHashWord(slot, 2)};
    if (hashChecksData) words[0] ^= words[1] ^ words[2];
    HashEntry entry;
    std::memcpy(&entry, words, sizeof entry);
    return entry;
}
inline void writeSlot(HashEntry* slot, const HashEntry& entry) {
    uint32_t words[3];
    std::memcpy(words, &entry, sizeof entry);
    if (hashChecksData) words[0] ^= words[1] ^ words[2];
    storeHashWord(slot, 0, words[0]);
    storeHashWord(slot, 1, words[1]);
    storeHashWord(slot, 2, words[2]);
}
// True, with its entry copied into *entry, when the slot holds an entry of
// this generation stored for this check.  With one thread the data words
// are read only when the check matches.
inline bool slotHolds(const HashEntry* slot, uint32_t check, HashEntry* entry) {
    uint32_t words[3];
    words[0] = loadHashWord(slot, 0);
    if (!hashChecksData) {
        if (words[0] != check) return false;
        words[1] = loadHashWord(slot, 1);
        words[2] = loadHashWord(slot, 2);
    } else {
        words[1] = loadHashWord(slot, 1);
        words[2] = loadHashWord(slot, 2);
        if ((words[0] ^ words[1] ^ words[2]) != check) return false;
        words[0] = check;
    }
    std::memcpy(entry, words, sizeof *entry);
    return isCurrent(entry);
}
// A key whose high half is 0 matches an entry of another generation, which
// reads as cleared: the entry is made a cleared one of this generation.
HashEntry* hashProbeZeroCheck(HashEntry* slot, HashEntry* entry);
// The slot of the position with this key and side to move, its entry
// copied into *entry: slot 0 if its check matches the key's high half, else
// slot 1 if its check does, else nullptr.  Depth, bound and empty play no
// part; the caller judges them.
inline HashEntry* hashFind(uint64_t key, int32_t side, HashEntry* entry) {
    HashEntry* slot = hashEntries() + hashBucket(key, side);
    const uint32_t check = static_cast<uint32_t>(key >> 32);
    if (check == 0) return hashProbeZeroCheck(slot, entry);
    if (slotHolds(slot, check, entry)) return slot;
    if (slotHolds(slot + 1, check, entry)) return slot + 1;
    return nullptr;
}
// The slot holding the position's entry, or nullptr: for the tests, which
// look at the slots while no search runs.
inline HashEntry* hashProbe(uint64_t key, int32_t side) {
    HashEntry entry;
    return hashFind(key, side, &entry);
}
inline HashEntry* hashProbe(const Position* pos) {
    return hashProbe(pos->keys.hashKey, pos->sideToMove);
}
// The best move an entry carries, as a Move with from, to and kind (the
// squares are stored as square numbers); from = to = 0 when it has none.
// It is a move of the position only if it is among the position's moves:
// an entry may be another position's with the same check.
inline Move storedMove(const HashEntry& entry) {
    Move m{};
    m.from = entry.from * 4;
    m.to = entry.to * 4;
    m.kind = entry.kind;
    return m;
}
void hashStore(Position* pos, int depth, float score, float alpha, float beta, Move bestMove,
               bool anyDepth);

// --- Search threads -----------------------------------------------------------
// What one search thread has of its own: the position it searches, the
// evaluation caches it reads and fills, its node counters and the flag it
// stops at.  The transposition table is all that the threads share.  The
// main search (the search thread's, or the main thread's in the benchmark,
// test-suite and book commands) is mainSearch, on the game position and
// the game's caches; with more than one thread its helpers search the same
// root at the same time, each on a copy of the position (threads.cpp).
struct SearchThread {
    Position* pos;
    // A helper's own caches; for the main search the game's, whose
    // descriptors startMainSearch copies (the commands size the game's
    // caches only between searches).
    EvalCaches caches;
    // The flag the thread stops at: for the main search abortSearch, for a
    // helper its own, raised when the main search ends.
    std::atomic<uint8_t> stop;
    // Moves made by the alpha-beta search and by the quiescence search,
    // moves generated by each: moves + qMoves are the nodes of the thinking
    // output, Pos + qPos the positions of the benchmark.
    uint64_t moves, qMoves, Pos, qPos;
    // Alternates between 0 and 1 so the clock is read at every second node.
    // Never reset by a new search.
    uint32_t pollCounter;
    // moves + qMoves as the thread last showed them to the main search's
    // reports, which run on another thread (searchMustStop updates it).
    RelaxedAtomic<uint64_t> shownNodes;
};
extern SearchThread mainSearch;
// The main search's counters, by the names the reports have always used.
inline uint64_t& moves = mainSearch.moves;
inline uint64_t& qMoves = mainSearch.qMoves;
inline uint64_t& Pos = mainSearch.Pos;
inline uint64_t& qPos = mainSearch.qPos;
inline bool stopRaised(const SearchThread* t) { return t->stop.load(std::memory_order_relaxed) != 0; }
inline void raiseStop(SearchThread* t) { t->stop.store(1, std::memory_order_relaxed); }
// The nodes of the running search (or of the last one), its helpers'
// included: what the thinking lines and UCI's info report.
uint64_t searchNodes();
// The main search starts: its counters at 0, the game's caches, no helper
// yet.
void startMainSearch();
// Threads a search may use at most (the main search and its helpers).
constexpr int MAX_SEARCH_THREADS = 256;
// The root search starts threads - 1 helpers (creating the threads it does
// not have yet) on copies of the main search's position, prepared for the
// search, each with its own copy of the root moves [first, last), and
// stops them when it ends, waiting until none searches any more.  A helper
// searches from firstDepth plus one or two plies up to maxDepth.
void startHelpers(int threads, const Move* first, const Move* last, int firstDepth, int maxDepth);
void stopHelpers();
// Raises the stop of every helper in the running search, from the thread
// that stops the search (the main search still stops them when it ends).
void raiseHelperStops();
// Helpers in the running (or last) search.
int searchHelpers();
// Helpers the last search that prepared all it could wanted and could not
// have: no thread, or not even the smallest of a helper's caches (such a
// helper does not search).  0 when it had them all.
int missingHelpers();
// Ends the helper threads beyond threads - 1 and frees their caches (the
// thread count was lowered).  Only while no search runs.
void keepHelpers(int threads);
// The undo entry no search may make a move beyond: 64 plies above the
// root, or less in a game that has used up most of the stack.
UndoEntry* searchDepthLimit(const Position* pos);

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
// The running search must stop as soon as it can: raised by a stop from the
// main thread, by the search itself on a time-out, cleared when a search
// starts.
inline std::atomic<uint8_t>& abortSearch = mainSearch.stop;
// Taken just after the table clear; the benchmarks time searches from it.
extern int64_t rateStartTime;
// Root best score of the last iteration that did not end the search.
extern float previousBestScore;
// Root moves left after the last iteration (illegal ones deleted).
extern int rootMoveCount;
// Iterations start at firstDepth (two plies unless a game's ply limit of
// one asks for a single one-ply iteration) and end after maxDepth.
constexpr int FIRST_ITERATION_DEPTH = 2 * ONE_PLY;
void iterate(int maxDepth, int firstDepth = FIRST_ITERATION_DEPTH);
// The move that stands in for the search's own when a search has none
// (stopped before its first root move came back): the first legal move of
// [first, last), a root list in the root search's order.  False when none
// is legal.
bool firstLegalMove(Position* pos, const Move* first, const Move* last, Move* out);
// Set by the front end before it wakes a search of analyze mode: analysis
// searches book positions too, so that a GUI's analysis window shows lines
// from the first move on.
extern RelaxedAtomic<bool> analysisSearch;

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
    int threads;               // the main search and its helpers, 1..MAX_SEARCH_THREADS
};
constexpr RootOptions DEFAULT_ROOT_OPTIONS = {1, 1, 0, 0.0f, 0, {}, 1};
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
// the node budget of rootOptions (UCI's "go nodes", a weaker level's
// budget), UINT64_MAX without one.  Set by iterate; tested at every node,
// after every move and before every 256th capture of the quiescence search.
extern uint64_t searchNodeStop;
// Raises the thread's stop flag once the node budget is spent.  A search
// with a budget runs on one thread (the search thread sees to it), so the
// main search's own nodes are all the nodes.
inline bool nodeBudgetSpent(SearchThread* t) {
    if (t->moves + t->qMoves < searchNodeStop) return false;
    raiseStop(t);
    return true;
}
float alphaBeta(SearchThread* t, int nullReduction, bool verify, float alpha, float beta, int depth);
// A mate score loses one for every ply it travels up.
inline float mateDistance(float v) { return v > MATE_BOUND ? v - 1.0f : v; }
// The depth extension alphaBeta gives move m at a node of the given depth
// with moveCount generated moves (1/256 ply).
int moveExtension(const Move& m, int depth, int moveCount);
// Material of the side to move for the null-move test (more than 10 is
// needed): 10 per rook, 6 per bishop or knight, 18 per queen, 1 per pawn.
int nullMoveMaterial(const Position* pos);
float quiesce(SearchThread* t, float alpha, float beta);

// --- Time management ---------------------------------------------------------
// Wall-clock microseconds since the epoch.
int64_t clockMicros();
extern RelaxedAtomic<int64_t> remainingTime[3];
extern RelaxedAtomic<int32_t> movesToGo[3];
extern RelaxedAtomic<int> runningClock;
// Atomic because a ponder hit gives the running search the engine's clock:
// the main thread moves the start and sets the limits while it searches.
extern std::atomic<int64_t> softTimeLimit, hardTimeLimit, searchStartTime;
// The start of the search as its thinking lines count their time: taken
// with searchStartTime, but a ponder hit moves only searchStartTime, so the
// lines after a hit go on counting the work they show from its start.
extern std::atomic<int64_t> thinkingStartTime;
extern RelaxedAtomic<double> lastClockReading;     // clockMicros at the last timeStep, 0.0 before
void resetClocks();
void timeStep();
// timeStep with the side whose clock starts given, for a step taken while a
// search owns the position (a ponder hit).
void timeStepForSide(int side);


// --- Node time ("nps") ---------------------------------------------------------
// The node rate of the running search: settings.nodeRate for the game's
// searches, which the search thread copies before each one, and 0 (the
// wall clock) for the benchmark, test-suite and book commands.
extern int64_t searchNodeRate;
// On node time, the deadline the move time guard sets the running game
// search, as the count of nodes at which it passes (0: none).  The guard
// cannot count the search's nodes from the main thread, so the search
// watches it itself: at its time poll, and in the quiescence search, one of
// which can run for thousands of nodes between two polls.
extern RelaxedAtomic<uint64_t> searchNodeDeadline;
// True, with the thread's stop flag raised, once the node deadline has
// passed.  Node time is searched by one thread.
inline bool nodeDeadlinePassed(SearchThread* t) {
    const uint64_t deadline = searchNodeDeadline;
    if (deadline == 0 || t->moves + t->qMoves <= deadline) return false;
    raiseStop(t);
    return true;
}
// Raises the thread's stop flag when the node budget is spent or, on node
// time, the node deadline has passed; true when the thread is to stop (for
// that or any other reason).
inline bool searchMustStop(SearchThread* t) {
    // The main search's reports count the thread's nodes as they stand
    // here: one capture in 256 is made only after this test.
    t->shownNodes = t->moves + t->qMoves;
    if (stopRaised(t)) return true;
    return nodeDeadlinePassed(t) || nodeBudgetSpent(t);
}
// Node time of all the game's searches so far; on node time the time step
// charges the clocks with it in place of the wall clock.
extern RelaxedAtomic<int64_t> nodeTimeSpent;
// nodes searched at rate nodes per second, in microseconds, and the nodes
// of micros microseconds (none for a time of 0 or less).
int64_t nodeTime(uint64_t nodes, int64_t rate);
uint64_t nodesInTime(int64_t micros, int64_t rate);
// The time the running search has used, in microseconds: on the wall clock
// since searchStartTime, or the thread's nodes on node time (a search on
// node time runs on one thread).
int64_t searchElapsed(const SearchThread* t = &mainSearch);
// The hard test of the time poll: the hard limit and its allowance, or the
// node deadline, has passed.
bool hardTimeUp(SearchThread* t = &mainSearch);
// "nps": the game's clocks run on node time at rate nodes per second (0:
// the wall clock again); the next time step charges only what comes after.
void setNodeRate(int64_t rate);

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
// The thinking printer hands every report to this function instead of
// printing the xboard line when it is set (UCI mode sets it).
using ThinkingReporter = void (*)(Move head, float score, int depth, int64_t elapsedMicros);
extern ThinkingReporter thinkingReporter;
// A move made on the board below the root that the xboard thinking lines
// show before the variation: a ponder search's expected reply, so that the
// GUI reads the variation from the game position, where the opponent is
// to move.  first and last are the moves of the position before it.  The
// main thread fills it while the search thread is idle; the lines show it
// while variationLeadShown is set, which a ponder hit clears.
struct VariationLead {
    Move move;
    const Move* first;
    const Move* last;
};
extern VariationLead variationLead;
extern std::atomic<bool> variationLeadShown;
// While set, the xboard thinking lines are not printed: a ponder search
// stopped because the opponent played another move would report on a
// position the GUI no longer has.
extern std::atomic<bool> thinkingSilenced;
// The xboard thinking line alone (no log line), for a search that has
// ended: after a ponder hit on a finished ponder search it gives the GUI
// the score and depth of the move it is about to get.
void postThinking(Move head, float score, int depth);
// The principal variation from head through the transposition table's best
// moves, at most room moves into out; returns the number of moves.  It ends
// before a move that is not legal in its position, at a position without a
// table entry, after a move into a position it has already reached, or when
// the undo stack is full; the position is left as it was.  The thinking
// lines, UCI's "info" and "bestmove ... ponder" and the expected reply of
// pondering all read this one walk.  Runs on the thread that owns the
// position.
int principalVariation(Move head, Move* out, int room);
// The same walk from the table's best move of the position on the board.
int tableVariation(Move* out, int room);
// The principal variation from head as text; out needs VARIATION_TEXT_ROOM
// bytes.
constexpr int VARIATION_TEXT_ROOM = 128 * 1024;
void variationText(Move head, char* out);
// The score as the game log writes it (static buffer).
const char* scoreText(float score);
// Scores beyond +-128 are mates.  The moves to the mate of such a score: n
// for a mate in n moves (the root score 513 - n), -n for being mated in n
// moves (-512 + n).
inline bool isMateScore(float score) { return score > MATE_BOUND || score < -MATE_BOUND; }
inline long mateMoves(float score) {
    return score > 0 ? std::lround(MATE_SCORE + 1 - score) : -std::lround(score + MATE_SCORE);
}
// Opens the log file (the first free name) if it is not open, and writes
// gameLogNote, if any, and the board diagram.  A log that cannot be
// created is said once on standard output (again only after a log has
// been created since).
void openGameLog();
// A line for the log before the diagram of the next search: the reply a
// ponder search expects; empty for every other search.  Set while no
// search runs (the front end's wakeSearch).
constexpr int GAME_LOG_NOTE_ROOM = 64;
extern char gameLogNote[GAME_LOG_NOTE_ROOM];
void writeBoardDiagram(const Position* pos, FILE* file);
char* positionLine(const Position* pos, char* out);

// --- New game and the refresh of the game position ---------------------------
// The refresh rebuilds what depends on the game position as a whole: the
// root's piece-square tables and the list of the position's moves.
extern Move rootMoves[MAX_MOVES];
extern Move* rootMovesEnd;
// The legal moves of rootMoves, in its order: what the opponent's moves are
// read against, so that a move leaving the mover's king in check is refused
// and a text is unambiguous when only one of its moves is legal.
extern Move legalRootMoves[MAX_MOVES];
extern Move* legalRootMovesEnd;
void setupStartPosition();
// SETUP_OK, or a failure code after which the position is a new game.
int setupGameFromFen(const char* fen);
void refreshGamePosition();

}  // namespace varno
