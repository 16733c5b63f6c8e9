// Program start-up, the wall clock and the interrupt handler.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sched.h>

#include "book/book_file.h"
#include "eval/eval.h"
#include "front/engine_main.h"
#include "front/input_loop.h"
#include "front/interpret.h"
#include "front/search_thread.h"
#include "position/position.h"
#include "position/relaxed_atomic.h"
#include "search/gamelog.h"
#include "search/newgame.h"
#include "search/ttable.h"

namespace varno {

void onInterrupt(int signalNumber) {
    signal(signalNumber, onInterrupt);
}

static void printBanner() {
    printf("\n");
    printf("Varno %s by Quennick [08-11-06]\n", VERSION_TEXT);
    printf("Windows/Linux build  - Dravolt %s\n", BUILD_DATE_TEXT);
    printf("\n");
    printf("This program only works in a Xboard compatible\n");
    printf("chess gui. Enter 'help' to show command line options\n");
    printf("or 'quit' | 'exit' to terminate.\n\n");
}

void sizeStartupTables() {
    sizeHashTable(HASH_TABLE_REQUEST);
    sizePawnCache(PAWN_CACHE_REQUEST);
    sizePieceCaches(PIECE_CACHE_REQUEST);
}

// The search thread parks on its condition variable before anything else may
// use the position; both waits are short.
static void waitForSearchThread() {
    while (!searchThreadStarted.load()) sched_yield();
    while (!isSearchIdle()) sched_yield();
}

void engineMain(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IONBF, 0);
    setvbuf(stdin, nullptr, _IONBF, 0);
    signal(SIGINT, onInterrupt);
    printBanner();

    initEvalTables();
    initKeys();
    sizeStartupTables();
    setupStartPosition();
    loadBook();

    // Without it the engine could never think.
    openSearchEndNotes();
    if (!startSearchThread()) exit(1);
    waitForSearchThread();

    // The start position with White to move, as after "new": GUIs that
    // send no "new" before the first move (gnome-chess) play from here.
    (void)argc;
    interpret(argv + 1);
    gameLogEnabled = false;
    runInputLoop();
}

}  // namespace varno
