// Protocol front end: start-up and input loop, search thread control,
// command interpreter, test suites and benchmarks, engine settings.
#pragma once

#include <atomic>
#include <cstdint>

#include "position/position.h"
#include "position/settings.h"

namespace varno {

// Shown by the banner and the protocol's myname feature.
constexpr const char* VERSION_TEXT = "0.5.1 RW";
constexpr const char* BUILD_DATE_TEXT = "[04-04-10]";

// The table sizes start-up requests (the sizing may grant less): the
// transposition table and each of the three evaluation caches.  "memory"
// shares its total out in the same proportions.
constexpr uint32_t HASH_TABLE_REQUEST = 33554432;
constexpr uint32_t PAWN_CACHE_REQUEST = 8388608;
constexpr uint32_t PIECE_CACHE_REQUEST = 8388608;
// Sizes the transposition table and the caches as start-up requests them
// (the benchmarks and tests start from the same tables).
void sizeStartupTables();
// Sizes the game's caches for "memory" again when the threads have changed
// since: only while no search runs (the search thread's wake-up).
void applyMemoryShare();

// Program entry; never returns.
[[noreturn]] void engineMain(int argc, char** argv);

// Ignores the interrupt signal that xboard GUIs send: only re-installs itself.
void onInterrupt(int signalNumber);

// --- Line input (main thread) -----------------------------------------------
constexpr int INPUT_LINE_ROOM = 256;
extern char inputLine[INPUT_LINE_ROOM];
extern char* inputCursor;
// Stores one byte of input; true when the line is complete (a newline, or
// 254 bytes stored, in which case the 254th byte stays in the line).
bool collectInputByte(char byte);
// Splits a line at blanks into a NULL-terminated word array; words point into
// the line, which is modified.  Returns the number of words.
constexpr int MAX_LINE_WORDS = INPUT_LINE_ROOM / 2 + 2;
int splitWords(char* line, char** words);
// Splits and interprets inputLine, then empties it.
void runInputLine();

// --- Search thread control ---------------------------------------------------
// Written by one thread, polled by the other.
extern std::atomic<bool> searchThreadStarted;
extern std::atomic<bool> searchFinished;
extern std::atomic<bool> engineMovePending;
// False (the reason printed) when the thread cannot be created.
bool startSearchThread();
bool isSearchIdle();
// Stops a running search; its result stays, to be announced as usual.  A
// wake-up the search thread has not taken up yet is held back instead: true
// then, and the caller, done with the position, gives it back with
// wakeSearch, so that the search it asked for still runs.
bool stopSearch();
// Stops the search and drops its result, a wake-up not taken up yet and a
// finished result still waiting to be announced: for the commands that
// change the game or the mode.
void stopSearchAndDrop();
// Ends the search now, a wake-up not taken up yet included (that search
// starts and is stopped at once, so a book move is still found), and takes
// its result: for an answer that is due at once (UCI's "bestmove").
void finishSearch();
// logNote: the line the game log writes before the search's diagram (a
// ponder search's expected reply); none for other searches.
void wakeSearch(const char* logNote = nullptr);
// wakeSearch for a Move Now whose search stopSearch held back before it
// started: that search runs its first iteration only.
void wakeSearchToMoveNow();
// The game plies below the position of the last search woken: what the main
// thread may know of the undo stack while that search owns the position.
extern int searchRootPly;
// The side to move of the game, also while a search owns the position.
int gameSideToMove();
void* searchThreadMain(void* unused);

// --- Command interpreter ------------------------------------------------------
// Runs one line's words (NULL-terminated array).
void interpret(char** words);
// A word that is no command: matched against the game's moves and played.
void handleUserMove(const char* text);
// Makes a move on the game board (the side to move changes, the position
// joins the repetition table); the caller refreshes the game position.
void playGameMove(Move move);
// Takes the last game move back: board, side to move and repetition table
// are as they were before playGameMove; the caller refreshes the game
// position.  Nothing happens at the last set-up.
void takeBackGameMove();
// In analyze mode: the analysis starts again on the game position.
void restartAnalysis();
// "quit": stops the search and ends the process with status 0.
[[noreturn]] void quitEngine();
extern bool normalModeAnnounced;
extern int32_t wordCounter;
extern int64_t levelMoves, levelTime, levelSeconds;
void levelCommand(const char* moves, const char* time, const char* increment);
void timeCommand(int64_t centiseconds);

// The time the GUI's clock has left for the engine (the last "time", in
// microseconds; -1 before the first); with a fixed time per move it is the
// time of this move.  The move time guard stops a search of the engine's
// move at a share of it: moveTimeBudget, in microseconds, from the time
// left, the moves to go in the period and the search's own limits.
extern int64_t guiTimeLeft;
// A new game or a new time control ("new", "level", "st"): the GUI's last
// "time" belonged to the old one, and the guard goes by the engine's own
// clock until the next "time".
void forgetGuiClock();
int64_t moveTimeBudget(int64_t timeLeft, int32_t movesToGo, int64_t soft, int64_t hard, bool perMove);
// UCI's "go movetime": the share of the move's time that a search may use.
int64_t uciMoveTimeBudget(int64_t moveTime);

// --- Pondering (ponder.cpp) ---------------------------------------------------
// With ponder set ("hard"), after the engine's move in normal mode the reply
// the search expects is made on the board and searched on the opponent's
// time.  The opponent playing that reply turns the running search into the
// engine's own; any other move, and every command that starts a search or
// changes the mode or the position, takes the reply back first.  The search
// thread protocol stays as it is: the ponder search is an ordinary search
// woken without engineMovePending and without time limits.
struct PonderState {
    bool active;                      // the expected reply is on the board
    Move reply;
    int32_t engineSide;               // to move after the reply
    // The game's moves before the reply: the opponent's move text is
    // matched against these while the reply is on the board.
    Move opponentMoves[MAX_MOVES];
    Move* opponentMovesEnd;
    float previousBestScore;          // the search's, from before the ponder search
};
extern PonderState ponderState;
// The reply of the opponent that the finished search expects, with the
// engine's move already on the board: the second move of the search's
// principal variation, read from the transposition table as the thinking
// output reads it.  False when there is none: a book move (nothing was
// searched), no table entry, a stored move that is no legal move here, a
// reply into the book, or a game too long to take the reply back.
bool findExpectedReply(Move* reply);
// After the engine's move in normal mode with ponder set, and not on node
// time: makes the expected reply on the board and starts the ponder search.
void startPondering();
// Wakes the search on the board's position as a search on the opponent's
// time: both time limits lifted, engineMovePending clear, no move time guard.
void startPonderSearch();
// The opponent's move is the one pondered on: the search's start moves to
// now, the clocks step and give the engine's limits, and its result is to
// be played.  A ponder search that has already ended complete is played at
// once; one cut short searches again.
void ponderHit();
// Stops the ponder search, drops its result and takes the reply back (the
// search's previous best score too).  Nothing happens when not pondering.
void stopPondering();
// The opponent played another move than the expected reply: as
// stopPondering, and the game log says so.
void ponderMiss(Move played);

// --- Universal Chess Interface ------------------------------------------------
// A run whose first command is "uci" speaks UCI for the rest of the run: the
// same input loop, search thread, search and time guard, other texts.
constexpr const char* AUTHOR_TEXT = "Quennick";
extern bool uciMode;
// Enters UCI mode when words are the run's first command and it is "uci";
// true when it did (the line is then answered).
bool startUciIfFirst(char** words);
// One byte of input in UCI mode; a complete line is run.
void takeUciByte(char byte);
// Runs one UCI line (NUL-terminated; split in place).
void runUciLine(char* line);
// The input loop's wait in UCI mode: short while a timed search runs, so
// that its "bestmove" goes out as soon as it ends.
int uciInputWaitMilliseconds();
// A search the search thread reported finished, in UCI mode.
void uciSearchFinished();
// UCI commands (the words after the command word, NULL-terminated).
void uciIdentify(char** args);
void uciPositionCommand(char** args);
void uciGoCommand(char** args);
void uciStopCommand(char** args);
void uciPonderhitCommand(char** args);
void uciSetoptionCommand(char** args);
// Answers a "go" still unanswered: stops its search and prints "bestmove".
void finishUciGo();
// Drops what the position command remembers of the last game set up, so
// that the next one sets up afresh.
void forgetUciGame();
// The legal move of the game position whose coordinate text is text (a
// promotion letter in either case); false when there is none.
bool findCoordinateMove(const char* text, Move* out);
// UCI's thinkingReporter: every report as an "info" line.
void uciThinking(Move head, float score, int depth, int64_t elapsedMicros);
// Several lines as "info depth d multipv i ..." lines.
struct RootLine;
void uciLines(const RootLine* lines, int count, int64_t elapsedMicros);
// Maximal depth, 1/256 ply, of the search thread's root searches (64 plies
// unless a UCI "go depth" asks for less); set while the thread is idle.
extern int searchThreadDepth;
// The game's ply limit ("sd 1" to "sd 63", GUI strength levels): the
// search thread's searches of the game end after the iteration of that
// many plies; 0 for none.  Apart from searchDepth, the depth of the
// benchmark and test searches.
extern RelaxedAtomic<int32_t> gamePlyLimit;

// --- Polyglot book option (polyglot_option.cpp) ---------------------------------
// The xboard engine option of the Polyglot book, in the "protover" features.
constexpr char POLYGLOT_OPTION_NAME[] = "Polyglot Book";
// Puts the Polyglot book at path in use in place of the one in use (an
// empty path, or "<empty>": none).  Returns the one-line report of the
// outcome (valid until the next call); *failed tells a refused file.  The
// search thread must be idle.
const char* setPolyglotBook(const char* path, bool* failed);

// --- Strength levels and root options (strength.cpp) ----------------------------
// A weaker level ("UCI_LimitStrength"/"UCI_Elo", xboard's "Limit Strength"
// and "Elo" options): an Elo figure from LEVEL_ELO_MIN to LEVEL_ELO_MAX.
constexpr int LEVEL_ELO_MIN = 1100;
constexpr int LEVEL_ELO_MAX = 1900;
extern bool strengthLimited;
extern int strengthElo;
struct StrengthLevel {
    uint64_t nodeBudget;     // nodes per move
    int lines;               // root lines searched to choose from
    float choiceMargin;      // pawns; 0: always the best move
};
StrengthLevel strengthLevel(int elo);
// UCI's "MultiPV" and the "searchmoves", "nodes" (0: none) and "infinite"
// of the last "go".
extern int uciMultiPv;
extern uint64_t uciNodeLimit;
extern Move uciSearchMoves[MAX_MOVES];
extern int uciSearchMoveCount;
extern bool uciAnalysis;
// The threads of the game's searches (xboard's "cores", UCI's "Threads"),
// from 1 to MAX_SEARCH_THREADS; each search takes the value in force when
// it is woken.
extern int searchThreadSetting;
// The options of a search the search thread is about to start: UCI's lines,
// root moves and node limit, the level unless the search is an analysis
// (the smaller node budget of the two counts), and the threads (one for a
// search with a node budget or on node time).
struct RootOptions;
void prepareRootOptions(RootOptions* options);

// --- Test suites and benchmarks ------------------------------------------------
constexpr int BENCH_POSITION_COUNT = 33;
extern const char* const BENCH_POSITIONS[BENCH_POSITION_COUNT];
// Copies the operand of opcode ("bm ", "id ", "c0 ") in an EPD line into out
// (room for outRoom bytes); empty when the opcode is absent.
void extractEpdField(char* out, int outRoom, const char* line, const char* opcode);
// Reads a "bm" operand against rootMoves into expectedMove (and, for several
// moves, expectedMoves); text matching no move leaves both as they were.
void readExpectedMoves(const char* text);
void testCommand(const char* match);
void benchCommand();
void benchSearchCommand();

}  // namespace varno
