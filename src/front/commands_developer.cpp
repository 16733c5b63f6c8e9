// The developer's commands: book rewrite, test suites, benchmarks, perft
// and the evaluation printout.
#include <cstdio>
#include <cstdlib>

#include "eval/eval.h"
#include "front/bench.h"
#include "front/commands_developer.h"
#include "front/number_text.h"
#include "front/search_thread.h"
#include "front/test_suite.h"
#include "movegen/movegen.h"
#include "search/book_rescore.h"

namespace varno {

char** minmaxbookCommand(char**) {
    stopSearchAndDrop();
    rescoreBook();
    return nullptr;
}

char** testWordCommand(char** args) {
    if (args[0] == nullptr)
        puts("\ntest takes one parameter\n");
    else
        testCommand(args[0]);
    return nullptr;
}

char** benchsearchWordCommand(char**) {
    benchSearchCommand();
    return nullptr;
}

char** benchWordCommand(char**) {
    benchCommand();
    return nullptr;
}

// A depth of at least 1, written as a plain decimal number; 0 otherwise.
static int perftDepth(const char* text) {
    int64_t depth;
    if (!readWholeNumber(text, &depth) || depth < 1 || depth > 64) return 0;
    return static_cast<int>(depth);
}

// These leave the game as it was, so a search they interrupt is stopped but
// its result is not dropped, and a search woken but not started yet runs
// once they are done.
static char** runPerft(char** args, bool divide) {
    int depth = perftDepth(args[0]);
    if (depth == 0) {
        puts(divide ? "\nusage: divide <depth>\n" : "\nusage: perft <depth>\n");
        return nullptr;
    }
    const bool held = stopSearch();
    perftCommand(depth, divide);
    if (held) wakeSearch();
    return nullptr;
}

char** perftWordCommand(char** args) { return runPerft(args, false); }
char** divideWordCommand(char** args) { return runPerft(args, true); }

char** evalWordCommand(char**) {
    const bool held = stopSearch();
    evalCommand();
    if (held) wakeSearch();
    return nullptr;
}

}  // namespace varno
