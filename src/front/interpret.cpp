// The command interpreter: every line's words, looked up in the command
// table in its order; words that are no command are moves.
#include <cstdio>
#include <cstring>

#include "front/commands.h"
#include "front/front.h"

namespace varno {

bool normalModeAnnounced = false;
int32_t wordCounter = 0;

struct Command {
    const char* name;
    CommandHandler run;
};

// Looked up in this order; "exit" means "leave analysis" in analyze mode and
// "quit" otherwise, which its handler decides.
static const Command COMMANDS[] = {
    {"?", goCommand},
    {"go", goCommand},
    {"help", helpCommand},
    {"h", helpCommand},
    {"new", newCommand},
    {"setboard", setboardCommand},
    {"log", logCommand},
    {"nolog", nologCommand},
    {"debug", debugCommand},
    {"minmaxbook", minmaxbookCommand},
    {"test", testWordCommand},
    {"book", bookCommand},
    {"nobook", nobookCommand},
    {"ping", pingCommand},
    {"protover", protoverCommand},
    {"variant", variantCommand},
    {"result", resultCommand},
    {"exit", exitCommand},
    {"quit", quitCommand},
    {"hash", hashCommand},
    {"hashp", hashpCommand},
    {"hasha", hashaCommand},
    {"sd", sdCommand},
    {"st", stCommand},
    {"time", timeWordCommand},
    {"otim", otimCommand},
    {"level", levelWordCommand},
    {"name", nameCommand},
    {"white", whiteCommand},
    {"black", blackCommand},
    {"easy", easyCommand},
    {"hard", hardCommand},
    {"post", postCommand},
    {"nopost", nopostCommand},
    {"xboard", xboardCommand},
    {"analyze", analyzeCommand},
    {".", ignoredCommand},
    {"benchsearch", benchsearchWordCommand},
    {"bench", benchWordCommand},
    {"auto", autoCommand},
    {"force", forceCommand},
    {"random", ignoredCommand},
    {"computer", ignoredCommand},
    {"accepted", ignoredWithArgumentCommand},
    {"rejected", ignoredWithArgumentCommand},
    {"perft", perftWordCommand},
    {"divide", divideWordCommand},
    {"eval", evalWordCommand},
};

static CommandHandler findCommand(const char* word) {
    for (const Command& command : COMMANDS)
        if (strcmp(word, command.name) == 0) return command.run;
    return nullptr;
}

constexpr size_t LONGEST_MOVE_WORD = 6;

void interpret(char** words) {
    if (startUciIfFirst(words)) return;
    printf("\n");
    while (words != nullptr && *words != nullptr) {
        char* word = *words++;
        while (*word == '-') word++;
        CommandHandler run = findCommand(word);
        if (run != nullptr) {
            words = run(words);
        } else if (strlen(word) > LONGEST_MOVE_WORD) {
            printf("\n%s: unknown command\n\n", word);
        } else if (*word != '\0') {
            wordCounter++;
            handleUserMove(word);
        }
    }
}

}  // namespace varno
