// Protocol replies: help, ping, the feature list, variant and name.
#include <cstdio>
#include <cstring>

#include "front/commands_game.h"
#include "front/commands_protocol.h"
#include "front/engine_main.h"
#include "front/ponder.h"
#include "front/xboard_options.h"
#include "position/position.h"
#include "position/settings.h"

namespace varno {

static const char* const HELP_LINES[] = {
    "new                 reset board to start position, set computer to black",
    "variant fischerandom play Chess960 until new or variant normal; setboard",
    "                    and test take X-FEN or Shredder-FEN castling (KQkq, HAha)",
    "undo                take back one half move",
    "remove              take back one move of each side",
    "perft <depth>       count the move sequences of <depth> plies, with time and rate",
    "divide <depth>      as perft, with the count after each legal move first",
    "eval                the position's evaluation: tables, positional, total",
    "uci                 as the first command: speak UCI for the rest of the run",
    "setboard <position> set board to a specific position, set computer to black",
    "                    position must be given in fen notation",
    "stat                printf some more or less useful statistics in html format",
    "log                 log the game in a file varno000.log",
    "nolog               disable logging",
    "test <match>        load the position from a file testsuite.epd, where",
    "                    the id or c0 tag contains <match>",
    "book                use opening book",
    "nobook              don't use opening book",
    "polybook <file>     play from a Polyglot book first; without <file>: none",
    "quit                end program",
    "hash <float>        set main transposition table to <float> MBytes",
    "hashp <float>       set pawn position cache to <float> MByte",
    "hasha <float>       set piece position cache to <float> MByte",
    "memory <n>          <n> MBytes for all hash tables together",
    "cores <n>           search with <n> threads",
    "level <moves> <time> <increment> set time control to <moves> moves in <time>,",
    "                    with additional <increment> seconds per move. time in",
    "                    seconds or in minutes:seconds",
    "nps <rate>          count the time of a search in nodes, <rate> nodes a",
    "                    second; nps 0 goes back to the clock",
    "easy                don't use the opponent thinking time",
    "hard                use it",
    "post                printf main variations during search",
    "nopost              dont't do so",
    "analyze             analyze position, don't move",
    "move/go             set computer on turn and begin thinking",
    "bench               do a short benchmark\n",
};

char** helpCommand(char**) {
    printf("\n");
    for (const char* line : HELP_LINES) puts(line);
    return nullptr;
}

char** pingCommand(char** args) {
    // The argument is echoed as text, not parsed, so "ping 7" gives "pong 7" and the GUI can match
    // the reply to its request.
    if (args[0] != nullptr) printf("\npong %s\n", args[0]);
    return nullptr;
}

static const char* const FEATURES_BEFORE_NAME[] = {
    "feature ping=1",     "feature setboard=1", "feature playother=0", "feature time=1",
    "feature draw=0",     "feature sigint=0",   "feature sigterm=0",   "feature reuse=0",
    "feature analyze=1",  "feature colors=1",   "feature ics=0",
};
static const char* const FEATURES_AFTER_NAME[] = {
    "feature variants=\"normal,fischerandom\"",
    "feature name=1",
    "feature nps=1",
    "feature smp=1",
    "feature memory=1",
};

// The engine options come last: XBoard shows them in its engine settings
// dialog and answers with "option NAME=VALUE".
char** protoverCommand(char**) {
    for (const char* feature : FEATURES_BEFORE_NAME) puts(feature);
    // The quotes belong to the protocol text: the value contains blanks and would otherwise end at
    // the first one.
    printf("feature myname=\"Varno %s by Quennick %s\"\n", VERSION_TEXT, BUILD_DATE_TEXT);
    for (const char* feature : FEATURES_AFTER_NAME) puts(feature);
    printXboardOptionFeatures();
    // This must stay the last feature, since it tells the GUI to stop waiting for more.
    puts("feature done=1\n");
    return nullptr;
}

// "variant fischerandom" starts Chess960 mode, which lasts until "new" or
// "variant normal"; either change sets up the start position (standard
// arrangement) in the new mode, as "setboard" would, for the GUI's
// "setboard" to follow.  "variant normal" in standard chess changes nothing.
char** variantCommand(char** args) {
    if (args[0] == nullptr) return nullptr;
    const bool normal = strcmp(args[0], "normal") == 0;
    if (!normal && strcmp(args[0], "fischerandom") != 0) {
        puts("Error: (unsupported variant)\n");
        return nullptr;
    }
    if (normal && settings.chess960 == 0) return nullptr;
    setVariant(!normal);
    return nullptr;
}

char** nameCommand(char** args) {
    // Only the first word is shown: "name Deep Engine" prints "Deep", and the null return keeps
    // "Engine" from being run as a command or move.
    if (args[0] != nullptr) printf("\nopponent's name is %s\n\n", args[0]);
    return nullptr;
}

char** xboardCommand(char** args) {
    // This asks the GUI to wait beyond its usual timeout until done=1 arrives.
    puts("\nfeature done=0\n");
    return args;
}

char** ignoredCommand(char** args) { return args; }

// A command ignored together with everything after it on its line.
char** ignoredLineCommand(char**) { return nullptr; }

// "hint": the reply the engine expects and ponders on; nothing when it
// knows none.
char** hintCommand(char**) {
    // The reply counts only while pondering is active; at other times the field may hold an old
    // move.
    if (ponderState.active) printf("\nHint: %s\n", moveToText(ponderState.reply));
    return nullptr;
}

// "accepted"/"rejected" and the feature name after them.
char** ignoredWithArgumentCommand(char** args) {
    // With no argument, args already points at the terminating null, and stepping over it would
    // leave the array.
    return args[0] != nullptr ? args + 1 : args;
}

}  // namespace varno
