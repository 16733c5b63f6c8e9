// The command interpreter: every line's words, looked up in the command
// table in its order; words that are no command are moves or unknown.
#include <cstdio>
#include <cstring>

#include "front/commands.h"
#include "front/commands_developer.h"
#include "front/commands_game.h"
#include "front/commands_protocol.h"
#include "front/commands_settings.h"
#include "front/commands_takeback.h"
#include "front/interpret.h"
#include "front/ponder.h"
#include "front/uci.h"
#include "front/user_move.h"
#include "front/xboard_options.h"

namespace varno {

bool normalModeAnnounced = false;
int32_t wordCounter = 0;

// A command that starts a search, changes the mode or the position, or stops
// the search takes a pondered reply back before it runs (the takeback
// commands decide for themselves: a takeback refused changes nothing).  The
// others leave a ponder search running.
enum PonderRule : bool { KEEPS_PONDER = false, ENDS_PONDER = true };

struct Command {
    const char* name;
    CommandHandler run;
    PonderRule ponder;
};

// Looked up in this order; "exit" means "leave analysis" in analyze mode and
// "quit" otherwise, which its handler decides.
static const Command COMMANDS[] = {
    {"?", moveNowCommand, ENDS_PONDER},
    {"go", goCommand, ENDS_PONDER},
    {"help", helpCommand, KEEPS_PONDER},
    {"h", helpCommand, KEEPS_PONDER},
    {"new", newCommand, ENDS_PONDER},
    {"undo", undoCommand, KEEPS_PONDER},
    {"remove", removeCommand, KEEPS_PONDER},
    {"setboard", setboardCommand, ENDS_PONDER},
    {"log", logCommand, KEEPS_PONDER},
    {"nolog", nologCommand, KEEPS_PONDER},
    {"debug", debugCommand, KEEPS_PONDER},
    {"minmaxbook", minmaxbookCommand, ENDS_PONDER},
    {"test", testWordCommand, ENDS_PONDER},
    {"book", bookCommand, KEEPS_PONDER},
    {"nobook", nobookCommand, KEEPS_PONDER},
    {"polybook", polybookCommand, ENDS_PONDER},
    {"option", optionCommand, ENDS_PONDER},
    {"ping", pingCommand, KEEPS_PONDER},
    {"protover", protoverCommand, KEEPS_PONDER},
    {"variant", variantCommand, KEEPS_PONDER},
    {"result", resultCommand, ENDS_PONDER},
    {"exit", exitCommand, ENDS_PONDER},
    {"quit", quitCommand, ENDS_PONDER},
    {"hash", hashCommand, ENDS_PONDER},
    {"hashp", hashpCommand, ENDS_PONDER},
    {"hasha", hashaCommand, ENDS_PONDER},
    {"memory", memoryCommand, ENDS_PONDER},
    {"cores", coresCommand, KEEPS_PONDER},
    {"sd", sdCommand, KEEPS_PONDER},
    {"st", stCommand, KEEPS_PONDER},
    {"time", timeWordCommand, KEEPS_PONDER},
    {"otim", otimCommand, KEEPS_PONDER},
    {"level", levelWordCommand, KEEPS_PONDER},
    {"name", nameCommand, KEEPS_PONDER},
    {"white", whiteCommand, ENDS_PONDER},
    {"black", blackCommand, ENDS_PONDER},
    {"easy", easyCommand, ENDS_PONDER},
    {"hard", hardCommand, KEEPS_PONDER},
    {"post", postCommand, KEEPS_PONDER},
    {"nopost", nopostCommand, KEEPS_PONDER},
    {"xboard", xboardCommand, KEEPS_PONDER},
    {"analyze", analyzeCommand, ENDS_PONDER},
    {".", ignoredCommand, KEEPS_PONDER},
    {"benchsearch", benchsearchWordCommand, ENDS_PONDER},
    {"bench", benchWordCommand, ENDS_PONDER},
    {"auto", autoCommand, ENDS_PONDER},
    {"force", forceCommand, ENDS_PONDER},
    {"random", ignoredCommand, KEEPS_PONDER},
    {"computer", ignoredCommand, KEEPS_PONDER},
    {"accepted", ignoredWithArgumentCommand, KEEPS_PONDER},
    {"rejected", ignoredWithArgumentCommand, KEEPS_PONDER},
    {"perft", perftWordCommand, ENDS_PONDER},
    {"divide", divideWordCommand, ENDS_PONDER},
    {"eval", evalWordCommand, ENDS_PONDER},
    // A game on node time is played without pondering.
    {"nps", npsCommand, ENDS_PONDER},
    {"hint", hintCommand, KEEPS_PONDER},
    // Protocol commands the engine has no use for (a book display, draw
    // offers, ratings, pausing, end-game tables, move exclusion in analysis,
    // board editing): each is ignored with the rest of its line.
    {"bk", ignoredLineCommand, KEEPS_PONDER},
    {"draw", ignoredLineCommand, KEEPS_PONDER},
    {"rating", ignoredLineCommand, KEEPS_PONDER},
    {"ics", ignoredLineCommand, KEEPS_PONDER},
    {"pause", ignoredLineCommand, KEEPS_PONDER},
    {"resume", ignoredLineCommand, KEEPS_PONDER},
    {"egtpath", ignoredLineCommand, KEEPS_PONDER},
    {"exclude", ignoredLineCommand, KEEPS_PONDER},
    {"include", ignoredLineCommand, KEEPS_PONDER},
    {"setscore", ignoredLineCommand, KEEPS_PONDER},
    {"lift", ignoredLineCommand, KEEPS_PONDER},
    {"put", ignoredLineCommand, KEEPS_PONDER},
    {"hover", ignoredLineCommand, KEEPS_PONDER},
};

static const Command* findCommand(const char* word) {
    for (const Command& command : COMMANDS)
        if (strcmp(word, command.name) == 0) return &command;
    return nullptr;
}

// A word that is no command is a move when it reads as one (a castling
// form, or a text ending in a square); any other word is answered as the
// xboard protocol answers an unknown command.  A word refused either way
// ends its line: what follows it on the line was meant with it ("ponder
// off", "depth 1", "foo e2e4"), and is not run on its own.
void interpret(char** words) {
    if (startUciIfFirst(words)) return;
    printf("\n");
    while (words != nullptr && *words != nullptr) {
        char* word = *words++;
        while (*word == '-') word++;
        const Command* command = findCommand(word);
        if (command != nullptr) {
            if (command->ponder == ENDS_PONDER) stopPondering();
            words = command->run(words);
        } else if (*word == '\0') {
            continue;
        } else if (!looksLikeMoveText(word)) {
            printf("\nError (unknown command): %s\n", word);
            return;
        } else {
            wordCounter++;
            if (!handleUserMove(word)) return;
        }
    }
}

}  // namespace varno
