// xboard engine options: what "protover" offers as "feature option=..."
// lines, so that XBoard shows them in its engine settings dialog, and the
// "option NAME=VALUE" command that sets them.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "book/polyglot_book.h"
#include "front/commands_settings.h"
#include "front/move_time_guard.h"
#include "front/number_text.h"
#include "front/polyglot_option.h"
#include "front/strength.h"
#include "front/xboard_options.h"

namespace varno {

namespace {

enum XboardOptionKind { CHECK_OPTION, SPIN_OPTION, FILE_OPTION };

struct XboardOption {
    const char* name;
    XboardOptionKind kind;
    int smallest, largest;     // spin only
    int (*value)();            // check and spin
    void (*set)(int);          // check and spin
    // A file: takes the path (empty: none), returns the one-line report and
    // whether the file was refused.
    const char* (*setFile)(const char* path, bool* failed);
};

int limitStrengthValue() { return strengthLimited ? 1 : 0; }
void setLimitStrength(int on) { strengthLimited = on != 0; }
int eloValue() { return strengthElo; }
void setElo(int elo) { strengthElo = elo; }
void setMoveOverhead(int ms) { setMoveOverheadMilliseconds(ms); }

const XboardOption XBOARD_OPTIONS[] = {
    {"Limit Strength", CHECK_OPTION, 0, 1, limitStrengthValue, setLimitStrength, nullptr},
    {"Elo", SPIN_OPTION, LEVEL_ELO_MIN, LEVEL_ELO_MAX, eloValue, setElo, nullptr},
    {"Move Overhead", SPIN_OPTION, 0, MOVE_OVERHEAD_LARGEST_MS, moveOverheadMilliseconds, setMoveOverhead,
     nullptr},
    {POLYGLOT_OPTION_NAME, FILE_OPTION, 0, 0, nullptr, nullptr, changePolyglotBook},
};

// Room for a name, "=" and a file name as long as the Polyglot book takes.
constexpr size_t OPTION_TEXT_ROOM = 64 + POLYGLOT_PATH_ROOM;

// A whole decimal number within [smallest, largest].
bool readOptionNumber(const char* text, int smallest, int largest, int* out) {
    int64_t number;
    if (!readWholeNumber(text, &number) || number < smallest || number > largest) return false;
    *out = static_cast<int>(number);
    return true;
}

}  // namespace

void printXboardOptionFeatures() {
    for (const XboardOption& option : XBOARD_OPTIONS) {
        if (option.kind == CHECK_OPTION)
            printf("feature option=\"%s -check %d\"\n", option.name, option.value());
        else if (option.kind == FILE_OPTION)
            printf("feature option=\"%s -file \"\n", option.name);
        else
            printf("feature option=\"%s -spin %d %d %d\"\n", option.name, option.value(), option.smallest,
                   option.largest);
    }
}

// "option NAME=VALUE": the words after "option" are joined with blanks (a
// name may hold blanks), then split at the first "=".  Unknown names and
// bad values get an error line and change nothing.
char** optionCommand(char** args) {
    char text[OPTION_TEXT_ROOM];
    size_t length = 0;
    text[0] = '\0';
    for (char** w = args; *w != nullptr; w++) {
        int written = snprintf(text + length, sizeof text - length, w == args ? "%s" : " %s", *w);
        if (written < 0 || static_cast<size_t>(written) >= sizeof text - length) break;
        length += static_cast<size_t>(written);
    }
    char* equals = strchr(text, '=');
    if (equals == nullptr) {
        printf("\nError (option needs NAME=VALUE): option %s\n", text);
        return nullptr;
    }
    *equals = '\0';
    const char* value = equals + 1;
    for (const XboardOption& option : XBOARD_OPTIONS) {
        if (strcmp(option.name, text) != 0) continue;
        if (option.kind == FILE_OPTION) {
            // A refused file is shown to the user by the GUI.
            bool failed;
            const char* report = option.setFile(value, &failed);
            if (failed) printf("tellusererror %s\n", report);
            else printf("\n%s\n\n", report);
            return nullptr;
        }
        int number;
        if (!readOptionNumber(value, option.smallest, option.largest, &number)) {
            printf("\nError (bad value): option %s=%s\n", text, value);
            return nullptr;
        }
        option.set(number);
        return nullptr;
    }
    printf("\nError (unknown option): option %s=%s\n", text, value);
    return nullptr;
}

}  // namespace varno
