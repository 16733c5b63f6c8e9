// Commands that change the game or the play mode.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "front/commands_game.h"
#include "front/game_log_control.h"
#include "front/interpret.h"
#include "front/move_time_guard.h"
#include "front/ponder.h"
#include "front/search_thread.h"
#include "position/position.h"
#include "position/relaxed_atomic.h"
#include "position/settings.h"
#include "search/gamelog.h"
#include "search/newgame.h"
#include "search/timeman.h"

namespace varno {

// Leaving analysis: the analysis has no time limits and no move time guard,
// so it is dropped, and the engine's own timed search starts afresh.
char** goCommand(char** args) {
    if (settings.mode == MODE_ANALYZE) stopSearchAndDrop();
    settings.mode = MODE_NORMAL;
    engineMovePending.store(true);
    timeStepForSide(gameSideToMove());   // a second "go" finds a search running
    wakeSearch();
    if (!normalModeAnnounced) {
        normalModeAnnounced = true;
        puts("\nnormal mode on\n");
    }
    return args;
}

// "?" while the engine thinks on its own move is Move Now: the search stops
// and the input loop plays the best move it has found so far (a search
// that has just ended is played as it stands; one woken but not started
// yet runs its first iteration and is played then).  Otherwise "?" is
// "go".
char** moveNowCommand(char** args) {
    const bool thinking = !isSearchIdle() || searchFinished.load();
    if (settings.mode != MODE_NORMAL || !engineMovePending.load() || !thinking) return goCommand(args);
    if (stopSearch()) wakeSearchToMoveNow();
    return args;
}

// What "new" and "setboard" share: the running search (and a result still
// waiting) is dropped before the log of the old game is closed.
static void leaveGame() {
    if (!isSearchIdle()) engineMovePending.store(false);
    stopSearchLeavingGame();
    if (gameLogEnabled) closeGameLog();
}

// The search limits of analysis: none.  The clock that runs is the no-clock
// entry, as "analyze" leaves it.
void restartAnalysis() {
    softTimeLimit = 0;
    hardTimeLimit = 0;
    runningClock = 0;
    wakeSearch();
}

// Unlike the old behaviour, "new" leaves force mode, as the xboard protocol
// expects: the engine then answers White's first move.  In analyze mode the
// analysis goes on with the new game.
// A new game is a game of standard chess: Chess960 mode ends here.
char** newCommand(char**) {
    leaveGame();
    forgetGuiClock();
    if (settings.mode != MODE_ANALYZE) settings.mode = MODE_NORMAL;
    settings.chess960 = 0;
    setupStartPosition();
    resetClocks();
    if (settings.mode == MODE_ANALYZE) restartAnalysis();
    return nullptr;
}

void setVariant(bool chess960) {
    stopPondering();
    leaveGame();
    settings.chess960 = chess960 ? 1 : 0;
    setupStartPosition();
    resetClocks();
    if (settings.mode == MODE_ANALYZE) restartAnalysis();
}

constexpr int FEN_FIELDS = 6;
constexpr size_t FEN_ROOM = 1024;

static void setBoard(char** args) {
    char fen[FEN_ROOM + 1] = "";
    size_t length = 0;
    for (int i = 0; i < FEN_FIELDS && args[i] != nullptr; i++) {
        size_t word = strlen(args[i]);
        size_t room = FEN_ROOM - length;
        if (i > 0 && room > 0) {
            fen[length++] = ' ';
            room--;
        }
        if (word > room) word = room;
        memcpy(fen + length, args[i], word);
        length += word;
        fen[length] = '\0';
    }
    if (setupGameFromFen(fen) != SETUP_OK) fputs(ILLEGAL_POSITION_REPLY, stdout);
    resetClocks();
}

// In analyze mode the analysis goes on with the position set up (or, after
// the usage line, with the one that stands).
char** setboardCommand(char** args) {
    leaveGame();
    if (args[0] == nullptr)
        puts("\nusage: setboard <fen-board-position>\n");
    else
        setBoard(args);
    if (settings.mode == MODE_ANALYZE) restartAnalysis();
    return nullptr;
}

// The game is over: play no moves.  A running search goes on but its result
// is no longer used.
char** resultCommand(char**) {
    settings.mode = MODE_FORCE;
    return nullptr;
}

// Leaving analysis leaves the engine in force mode, as XBoard expects (it
// sends "force" next anyway): moves are then only played on the board, and
// a second "exit" ends the program.
char** exitCommand(char** args) {
    if (settings.mode != MODE_ANALYZE) return quitCommand(args);
    engineMovePending.store(false);
    stopSearchLeavingGame();
    settings.mode = MODE_FORCE;
    puts("\nanalysis mode off \n");
    return nullptr;
}

void quitEngine() {
    stopSearch();
    fflush(stdout);
    exit(0);
}

char** quitCommand(char**) {
    quitEngine();
}

static void setSideToMove(int side) {
    stopSearchAndDrop();
    position.sideToMove = side;
    refreshGamePosition();
}

char** whiteCommand(char**) {
    setSideToMove(1);
    return nullptr;
}

char** blackCommand(char**) {
    setSideToMove(-1);
    return nullptr;
}

constexpr int ANALYZE_DEPTH = 32;

// A search that is already running goes on as the analysis.
char** analyzeCommand(char** args) {
    settings.mode = MODE_ANALYZE;
    softTimeLimit = 0;
    hardTimeLimit = 0;
    settings.searchDepth = ANALYZE_DEPTH;
    runningClock = 0;
    wakeSearch();
    puts("\nanalysis mode on \n");
    return args;
}

char** autoCommand(char**) {
    settings.mode = MODE_AUTOPLAY;
    engineMovePending.store(true);
    timeStepForSide(gameSideToMove());
    wakeSearch();
    puts("\nautoplay mode on\n");
    return nullptr;
}

// The mode changes before the stop, so that the interrupted search's move is
// never played.
char** forceCommand(char**) {
    settings.mode = MODE_FORCE;
    engineMovePending.store(false);
    stopSearchAndDrop();
    runningClock = 0;
    timeStep();
    puts("\nforce mode on\n");
    return nullptr;
}

}  // namespace varno
