// The Universal Chess Interface.  A run whose first command is "uci" speaks
// it for the rest of the run; every other run stays with xboard.  UCI lines
// are read by the same input loop, one byte at a time, but into a buffer of
// their own: a "position" line of a long game is far longer than the
// xboard line buffer.  The search, the search thread and its stop protocol
// and the move time guard are the ones xboard mode uses.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "book/book.h"
#include "eval/eval.h"
#include "front/front.h"
#include "search/search.h"

namespace varno {

bool uciMode = false;

// Room for a game of well over a thousand moves in one "position" line.
constexpr int UCI_LINE_ROOM = 65536;
constexpr int UCI_WORD_ROOM = UCI_LINE_ROOM / 2 + 2;
static char uciLine[UCI_LINE_ROOM];
static int uciLength = 0;
static bool uciLineTooLong = false;

static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Any run of blanks (a tab or the carriage return of a CR-LF line too)
// separates words; words point into the line, which is modified.
static int splitUciWords(char* line, char** words) {
    int count = 0;
    for (;;) {
        while (isBlank(*line)) line++;
        if (*line == '\0') break;
        words[count++] = line;
        while (*line != '\0' && !isBlank(*line)) line++;
        if (*line == '\0') break;
        *line++ = '\0';
    }
    words[count] = nullptr;
    return count;
}

void takeUciByte(char byte) {
    if (byte == '\n') {
        if (uciLineTooLong) {
            printf("info string line longer than %d bytes ignored\n", UCI_LINE_ROOM - 1);
        } else {
            uciLine[uciLength] = '\0';
            runUciLine(uciLine);
        }
        uciLength = 0;
        uciLineTooLong = false;
        return;
    }
    if (uciLength >= UCI_LINE_ROOM - 1) {
        uciLineTooLong = true;
        return;
    }
    uciLine[uciLength++] = byte;
}

// --- Options ------------------------------------------------------------------

constexpr int SMALLEST_TABLE_MBYTES = 1;
constexpr int LARGEST_TABLE_MBYTES = 4096;
constexpr int64_t BYTES_PER_MBYTE = 1048576;
constexpr int64_t LARGEST_TABLE_REQUEST = 4294967295;   // what sizeTable takes

static uint32_t tableRequest(int64_t mbytes) {
    int64_t bytes = mbytes * BYTES_PER_MBYTE;
    return static_cast<uint32_t>(bytes > LARGEST_TABLE_REQUEST ? LARGEST_TABLE_REQUEST : bytes);
}

static int mbytesOf(const TableDescriptor* table) { return static_cast<int>(table->byteSize >> 20); }
static int kEntriesOf(const TableDescriptor* table) { return static_cast<int>(table->entryCount >> 10); }

static void setHashOption(int64_t mbytes) {
    sizeHashTable(tableRequest(mbytes));
    printf("info string main hashtable set to %d MBytes, %d k Entrys\n", mbytesOf(&hashTable),
           kEntriesOf(&hashTable));
}

static void setPawnHashOption(int64_t mbytes) {
    sizePawnCache(tableRequest(mbytes));
    printf("info string pawn hashtable set to %d MBytes, %d k Entrys\n", mbytesOf(&pawnCacheTable),
           kEntriesOf(&pawnCacheTable));
}

static void setPieceHashOption(int64_t mbytes) {
    sizePieceCaches(tableRequest(mbytes));
    printf("info string piece hashtables set to %d MBytes, %d k Entrys each\n",
           mbytesOf(&whitePieceCacheTable), kEntriesOf(&whitePieceCacheTable));
}

static void setOwnBookOption(bool on) { bookDisabled = !on; }
static void setPonderOption(bool on) { settings.ponder = on ? 1 : 0; }

// A spin option sets a table size in MBytes; a check option a switch.  The
// defaults are the sizes start-up requests and the switches' initial values.
struct UciOption {
    const char* name;
    bool spin;
    int defaultValue;   // spin: MBytes; check: 1 true, 0 false
    void (*setSpin)(int64_t);
    void (*setCheck)(bool);
};

static const UciOption UCI_OPTIONS[] = {
    {"Hash", true, 32, setHashOption, nullptr},
    {"PawnHash", true, 8, setPawnHashOption, nullptr},
    {"PieceHash", true, 8, setPieceHashOption, nullptr},
    {"OwnBook", false, 1, nullptr, setOwnBookOption},
    {"Ponder", false, 1, nullptr, setPonderOption},
};

static void printOptions() {
    for (const UciOption& option : UCI_OPTIONS) {
        if (option.spin)
            printf("option name %s type spin default %d min %d max %d\n", option.name,
                   option.defaultValue, SMALLEST_TABLE_MBYTES, LARGEST_TABLE_MBYTES);
        else
            printf("option name %s type check default %s\n", option.name,
                   option.defaultValue ? "true" : "false");
    }
}

// A whole word of decimal digits (an optional sign first), saturating.
static bool readWholeNumber(const char* text, int64_t* value) {
    if (text == nullptr || *text == '\0') return false;
    char* end;
    long long number = strtoll(text, &end, 10);
    if (*end != '\0') return false;
    *value = number;
    return true;
}

// The words from first up to (not including) stop, joined by blanks.
static void joinWords(char** first, char** stop, char* out, size_t room) {
    size_t length = 0;
    out[0] = '\0';
    for (char** w = first; w < stop; w++) {
        int written = snprintf(out + length, room - length, w == first ? "%s" : " %s", *w);
        if (written < 0 || static_cast<size_t>(written) >= room - length) break;
        length += static_cast<size_t>(written);
    }
}

constexpr size_t OPTION_TEXT_ROOM = 256;

// "setoption name <id> [value <x>]"; names are matched without regard to
// case, and may hold blanks, as may values.
void uciSetoptionCommand(char** args) {
    if (args[0] == nullptr || strcmp(args[0], "name") != 0) {
        puts("info string setoption: name expected");
        return;
    }
    char** nameEnd = args + 1;
    while (*nameEnd != nullptr && strcmp(*nameEnd, "value") != 0) nameEnd++;
    char name[OPTION_TEXT_ROOM], value[OPTION_TEXT_ROOM];
    joinWords(args + 1, nameEnd, name, sizeof name);
    char** valueEnd = nameEnd;
    if (*nameEnd != nullptr)
        while (*valueEnd != nullptr) valueEnd++;
    joinWords(*nameEnd != nullptr ? nameEnd + 1 : nameEnd, valueEnd, value, sizeof value);

    const UciOption* option = nullptr;
    for (const UciOption& o : UCI_OPTIONS)
        if (strcasecmp(o.name, name) == 0) option = &o;
    if (option == nullptr) {
        printf("info string setoption: no option named %s\n", name);
        return;
    }
    // The tables are sized while the search thread is idle; a "go" still
    // running is answered first.
    finishUciGo();
    if (option->spin) {
        int64_t mbytes;
        if (!readWholeNumber(value, &mbytes) || mbytes < SMALLEST_TABLE_MBYTES ||
            mbytes > LARGEST_TABLE_MBYTES) {
            printf("info string setoption: %s takes a whole number from %d to %d, not %s\n",
                   option->name, SMALLEST_TABLE_MBYTES, LARGEST_TABLE_MBYTES, value);
            return;
        }
        option->setSpin(mbytes);
    } else {
        if (strcasecmp(value, "true") == 0) {
            option->setCheck(true);
        } else if (strcasecmp(value, "false") == 0) {
            option->setCheck(false);
        } else {
            printf("info string setoption: %s takes true or false, not %s\n", option->name, value);
        }
    }
}

// --- Commands -------------------------------------------------------------------

void uciIdentify(char**) {
    printf("id name Varno %s\n", VERSION_TEXT);
    printf("id author %s\n", AUTHOR_TEXT);
    printOptions();
    puts("uciok");
}

static void uciIsreadyCommand(char**) { puts("readyok"); }

static void uciNewgameCommand(char**) {
    finishUciGo();
    forgetUciGame();
    setupStartPosition();
    resetClocks();
}

static void uciQuitCommand(char**) { quitEngine(); }

static void uciIgnoredCommand(char**) {}

struct UciCommand {
    const char* name;
    void (*run)(char** args);
};

static const UciCommand UCI_COMMANDS[] = {
    {"uci", uciIdentify},
    {"isready", uciIsreadyCommand},
    {"ucinewgame", uciNewgameCommand},
    {"position", uciPositionCommand},
    {"go", uciGoCommand},
    {"stop", uciStopCommand},
    {"ponderhit", uciPonderhitCommand},
    {"setoption", uciSetoptionCommand},
    {"quit", uciQuitCommand},
    {"debug", uciIgnoredCommand},
    {"register", uciIgnoredCommand},
};

// As the protocol asks, words that are no command are skipped: the first
// word that is one runs with the rest of the line.
void runUciLine(char* line) {
    static char* words[UCI_WORD_ROOM];
    splitUciWords(line, words);
    for (char** word = words; *word != nullptr; word++) {
        for (const UciCommand& command : UCI_COMMANDS) {
            if (strcmp(*word, command.name) == 0) {
                command.run(word + 1);
                return;
            }
        }
    }
}

// The first command decides the protocol; empty lines do not count.  A CR-LF
// line end is taken as a line end.
bool startUciIfFirst(char** words) {
    static bool commandSeen = false;
    if (commandSeen || words == nullptr || words[0] == nullptr) return false;
    commandSeen = true;
    const char* word = words[0];
    while (*word == '-') word++;
    if (strcmp(word, "uci") != 0 && strcmp(word, "uci\r") != 0) return false;

    uciMode = true;
    thinkingReporter = uciThinking;
    // Start-up leaves Black to move for xboard's sake; UCI starts with the
    // start position as it stands.
    setupStartPosition();
    resetClocks();
    uciIdentify(nullptr);
    return true;
}

}  // namespace varno
