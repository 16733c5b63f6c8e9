// The main thread's input loop: one byte at a time into inputLine, complete
// lines to the command interpreter, and the engine's move when a search ends.
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <unistd.h>

#include "front/commands_game.h"
#include "front/game_board.h"
#include "front/game_log_control.h"
#include "front/input_loop.h"
#include "front/interpret.h"
#include "front/move_time_guard.h"
#include "front/ponder.h"
#include "front/search_thread.h"
#include "front/uci.h"
#include "front/uci_go.h"
#include "movegen/movegen.h"
#include "position/position.h"
#include "position/relaxed_atomic.h"
#include "position/settings.h"
#include "position/units.h"
#include "search/iterate.h"
#include "search/newgame.h"
#include "search/timeman.h"

namespace varno {

char inputLine[INPUT_LINE_ROOM];
char* inputCursor = inputLine;

constexpr int LINE_FULL = 253;   // bytes stored before the next one ends the line

// A CR-LF line end, as GUIs on other systems send it, ends the line as a
// bare LF does, also at the length limit: the CR of a full line is not kept,
// and an LF after a CR that filled the line ends it.
bool collectInputByte(char byte) {
    if (byte == '\n' && inputCursor > inputLine && inputCursor[-1] == '\r') {
        *--inputCursor = '\0';
        return true;
    }
    if (inputCursor - inputLine >= LINE_FULL) {
        if (byte != '\r') *inputCursor++ = byte;
        *inputCursor = '\0';
        return true;
    }
    if (byte == '\n') return true;
    *inputCursor++ = byte;
    *inputCursor = '\0';
    return false;
}

// Blanks separate words; leading blanks are skipped, a run of blanks is one
// separator and a trailing blank leaves an empty last word.
int splitWords(char* line, char** words) {
    int count = 0;
    while (*line == ' ') line++;
    if (*line != '\0') {
        for (;;) {
            words[count++] = line;
            while (*line != ' ' && *line != '\0') line++;
            if (*line == '\0') break;
            *line++ = '\0';
            while (*line == ' ') line++;
        }
    }
    words[count] = nullptr;
    return count;
}

void runInputLine() {
    char* words[MAX_LINE_WORDS];
    splitWords(inputLine, words);
    interpret(words);
    inputCursor = inputLine;
    *inputCursor = '\0';
}

// End of input (or a read error): whatever was typed last runs, then the
// engine ends as "quit" does.
[[noreturn]] static void endOfInput() {
    if (inputCursor != inputLine) runInputLine();
    quitEngine();
}

// The search thread's note that a search has ended: a byte in a pipe that
// the loop waits on beside standard input, so that the move goes out the
// moment the search ends, not at the end of the loop's wait.  Both ends
// are non-blocking: a full pipe already holds a note.
static int searchEndPipe[2] = {-1, -1};

void openSearchEndNotes() {
    if (pipe2(searchEndPipe, O_NONBLOCK | O_CLOEXEC) != 0) searchEndPipe[0] = searchEndPipe[1] = -1;
}

void noteSearchEnd() {
    if (searchEndPipe[1] < 0) return;
    const char note = 1;
    ssize_t written = write(searchEndPipe[1], &note, 1);
    (void)written;
}

static void drainSearchEndNotes() {
    char notes[64];
    while (read(searchEndPipe[0], notes, sizeof notes) > 0) {
    }
}

// Waits up to 0.1 s for input (or the end of a search) and takes at most
// one byte.  A wait cut short by a signal (Ctrl-C, or a GUI's SIGINT) reads
// nothing: a blocking read would hold back the engine's move and the time
// guard until the next byte.
static void pollInput() {
    pollfd request[2] = {{0, POLLIN, 0}, {searchEndPipe[0], POLLIN, 0}};
    int ready = poll(request, searchEndPipe[0] >= 0 ? 2 : 1,
                     uciMode ? uciInputWaitMilliseconds() : inputWaitMilliseconds());
    if (ready == 0) return;
    if (ready < 0) {
        if (errno == EINTR || errno == EAGAIN) return;
        endOfInput();
    }
    if (searchEndPipe[0] >= 0 && request[1].revents != 0) drainSearchEndNotes();
    if (request[0].revents == 0) return;
    char byte = 0;
    ssize_t got = read(0, &byte, 1);
    if (got == 0) endOfInput();
    if (got < 0) {
        if (errno == EINTR || errno == EAGAIN) return;
        endOfInput();
    }
    if (uciMode) takeUciByte(byte);
    else if (collectInputByte(byte)) runInputLine();
}

// The result line the protocol asks for once the game position shows the
// end of the game: the side to move has no legal move.  Nothing when it has
// one (a position the search refused, with a king to take).
static void printGameResult() {
    for (const Move* m = rootMoves; m < rootMovesEnd; m++)
        if (moveKeepsKingSafe(&position, *m)) return;
    if (!kingAttacked(&position, position.sideToMove)) puts("1/2-1/2 {Stalemate}");
    else puts(position.sideToMove > 0 ? "0-1 {Black mates}" : "1-0 {White mates}");
}

static void playEngineMove() {
    playGameMove(mainSearch.bestMove);
    timeStep();
    refreshGamePosition();
}

void handleFinishedSearch() {
    while (!isSearchIdle()) sched_yield();
    int32_t mode = settings.mode;
    searchFinished.store(false);
    if (mode == MODE_NORMAL) {
        if (!engineMovePending.load()) return;
        if (isNoMove(mainSearch.bestMove)) {
            puts("\ngame has ended.");
            printGameResult();
            stopSearch();
            return;
        }
        printf("\nmove %s\n\n", moveLineText(&position, mainSearch.bestMove));
        const bool mates = mainSearch.bestScore >= MATE_SCORE;
        if (mates) puts("\ncomputer mates");
        playEngineMove();
        if (mates) printGameResult();
        engineMovePending.store(false);
        startPondering();
    } else if (mode == MODE_AUTOPLAY) {
        if (isNoMove(mainSearch.bestMove)) {
            puts("\ngame has ended.");
            printGameResult();
            stopSearch();
            return;
        }
        printf("move %s\n", moveLineText(&position, mainSearch.bestMove));
        playEngineMove();
    }
}

void runInputLoop() {
    for (;;) {
        pollInput();
        checkMoveTimeGuard();
        closeGameLogIfPending();
        if (!searchFinished.load()) continue;
        if (uciMode) uciSearchFinished();
        else handleFinishedSearch();
    }
}

}  // namespace varno
