// xboard engine options: what "protover" offers as "feature option=..."
// lines, so that XBoard shows them in its engine settings dialog, and the
// "option NAME=VALUE" command that sets them.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "front/commands.h"
#include "front/front.h"

namespace varno {

namespace {

enum XboardOptionKind { CHECK_OPTION, SPIN_OPTION };

struct XboardOption {
    const char* name;
    XboardOptionKind kind;
    int smallest, largest;     // spin only
    int (*value)();
    void (*set)(int);
};

int limitStrengthValue() { return strengthLimited ? 1 : 0; }
void setLimitStrength(int on) { strengthLimited = on != 0; }
int eloValue() { return strengthElo; }
void setElo(int elo) { strengthElo = elo; }

const XboardOption XBOARD_OPTIONS[] = {
    {"Limit Strength", CHECK_OPTION, 0, 1, limitStrengthValue, setLimitStrength},
    {"Elo", SPIN_OPTION, LEVEL_ELO_MIN, LEVEL_ELO_MAX, eloValue, setElo},
};

constexpr size_t OPTION_TEXT_ROOM = 256;

// A whole decimal number within [smallest, largest].
bool readOptionNumber(const char* text, int smallest, int largest, int* out) {
    if (*text == '\0') return false;
    char* end;
    long long number = strtoll(text, &end, 10);
    if (*end != '\0' || number < smallest || number > largest) return false;
    *out = static_cast<int>(number);
    return true;
}

}  // namespace

void printXboardOptionFeatures() {
    for (const XboardOption& option : XBOARD_OPTIONS) {
        if (option.kind == CHECK_OPTION)
            printf("feature option=\"%s -check %d\"\n", option.name, option.value());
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
