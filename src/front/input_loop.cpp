// The main thread's input loop: one byte at a time into inputLine, complete
// lines to the command interpreter, and the engine's move when a search ends.
#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <sched.h>
#include <unistd.h>

#include "front/front.h"
#include "front/input_loop.h"
#include "front/game_log_control.h"
#include "front/move_time_guard.h"
#include "position/position.h"
#include "search/search.h"

namespace varno {

char inputLine[INPUT_LINE_ROOM];
char* inputCursor = inputLine;

constexpr int LINE_FULL = 253;   // bytes stored before the next one ends the line

bool collectInputByte(char byte) {
    if (inputCursor - inputLine >= LINE_FULL) {
        *inputCursor++ = byte;
        *inputCursor = '\0';
        return true;
    }
    if (byte == '\n') {
        // A CR-LF line end, as GUIs on other systems send it, ends the line
        // as a bare LF does.
        if (inputCursor > inputLine && inputCursor[-1] == '\r') *--inputCursor = '\0';
        return true;
    }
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

// Waits up to 0.1 s for input and takes at most one byte.
static void pollInput() {
    pollfd request{0, POLLIN, 0};
    int ready = poll(&request, 1, uciMode ? uciInputWaitMilliseconds() : inputWaitMilliseconds());
    if (ready == 0) return;
    if (ready < 0 && errno != EINTR) endOfInput();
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

static void playEngineMove() {
    playGameMove(rootBestMove);
    timeStep();
    refreshGamePosition();
}

void handleFinishedSearch() {
    while (!isSearchIdle()) sched_yield();
    int32_t mode = settings.mode;
    searchFinished.store(false);
    if (mode == MODE_NORMAL) {
        if (!engineMovePending.load()) return;
        if (isNoMove(rootBestMove)) {
            puts("\ngame has ended.");
            stopSearch();
            return;
        }
        printf("\nmove %s\n\n", moveToText(rootBestMove));
        if (rootBestScore >= MATE_SCORE) puts("\ncomputer mates");
        playEngineMove();
        engineMovePending.store(false);
        startPondering();
    } else if (mode == MODE_AUTOPLAY) {
        if (isNoMove(rootBestMove)) {
            puts("\ngame has ended.");
            stopSearch();
            return;
        }
        printf("move %s\n", moveToText(rootBestMove));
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
