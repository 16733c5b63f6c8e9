// Fuzz target: the input loop's line collection, the word splitter and the
// interpreter.  The input is fed byte by byte as standard input would be;
// every complete line is split and interpreted.  Lines with a word that
// would end the process or run a long search or benchmark are split but not
// run ("quit", "exit", the benchmarks, the book minimax, perft beyond two
// plies, hash sizes beyond a megabyte: each of those takes milliseconds or
// more, and the target is to run thousands of inputs a second).  No search
// thread runs, so "go" and moves only set flags and leave a wake-up
// pending, which the next stop withdraws or holds back.  The game and the
// interpreter's settings start afresh for every input.
#include "fuzz_support.h"

#include "book/book_file.h"
#include "front/commands_settings.h"
#include "front/input_loop.h"
#include "front/interpret.h"
#include "front/search_thread.h"
#include "movegen/movegen.h"
#include "position/settings.h"
#include "search/gamelog.h"
#include "search/newgame.h"
#include "search/thinking.h"
#include "search/timeman.h"

using namespace varno;
using namespace varno_fuzz;

static const char* const NEVER_RUN[] = {
    "quit", "exit", "bench", "benchsearch", "minmaxbook",
};

static double leadingNumber(const char* word) {
    return word == nullptr ? 0.0 : strtod(word, nullptr);
}

static bool safeToRun(char** words) {
    for (char** w = words; *w != nullptr; ++w) {
        const char* word = *w;
        while (*word == '-') word++;
        for (const char* never : NEVER_RUN)
            if (strcmp(word, never) == 0) return false;
        // Deep perft runs for minutes; large tables take long to clear.
        const double argument = leadingNumber(w[1]);
        const bool perft = strcmp(word, "perft") == 0 || strcmp(word, "divide") == 0;
        if (perft && !(argument <= 2.0)) return false;
        const bool hash = strcmp(word, "hash") == 0 || strcmp(word, "hashp") == 0 ||
                          strcmp(word, "hasha") == 0;
        if (hash && !(argument <= 1.0)) return false;
    }
    return true;
}

static EngineSettings initialSettings;

static void initOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    initEngine();
    initialSettings = settings;
    // The "test" command reads this file from the working directory.
    FILE* suite = fopen("testsuite.epd", "w");
    if (suite != nullptr) {
        fputs("8/8/8/8/8/8/8/8 w - - bm Kb1; id A1; c0 x;\n", suite);
        fputs("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - bm O-O; id castle; c0 both ways\n", suite);
        fputs("no position at all id\n", suite);
        fclose(suite);
    }
}

static void startAfresh() {
    stopSearchAndDrop();   // withdraws a wake-up that no search thread took up
    settings = initialSettings;
    normalModeAnnounced = false;
    wordCounter = 0;
    levelMoves = 0;
    levelTime = 0;
    levelSeconds = -1;
    postEnabled = false;
    bookDisabled = false;
    gameLogEnabled = false;
    engineMovePending = false;
    inputCursor = inputLine;
    *inputCursor = '\0';
    setupStartPosition();
    resetClocks();
}

static void runLine() {
    FUZZ_CHECK(inputCursor >= inputLine && inputCursor < inputLine + INPUT_LINE_ROOM);
    FUZZ_CHECK(*inputCursor == '\0');
    char* words[MAX_LINE_WORDS];
    const int count = splitWords(inputLine, words);
    FUZZ_CHECK(count >= 0 && count < MAX_LINE_WORDS && words[count] == nullptr);
    for (int i = 0; i < count; ++i)
        FUZZ_CHECK(words[i] >= inputLine && words[i] < inputLine + INPUT_LINE_ROOM);
    if (safeToRun(words)) interpret(words);
    inputCursor = inputLine;
    *inputCursor = '\0';
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    initOnce();
    startAfresh();
    for (size_t i = 0; i < size; ++i)
        if (collectInputByte(static_cast<char>(data[i]))) runLine();
    if (inputCursor != inputLine) runLine();
    // Typed moves are pseudo-legal, so a king may have been taken.
    checkPositionSound(&position, true);
    return 0;
}
