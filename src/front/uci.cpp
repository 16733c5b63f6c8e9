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

#include "book/book_file.h"
#include "book/polyglot_book.h"
#include "eval/eval.h"
#include "front/commands_game.h"
#include "front/engine_main.h"
#include "front/move_time_guard.h"
#include "front/number_text.h"
#include "front/polyglot_option.h"
#include "front/search_thread.h"
#include "front/strength.h"
#include "front/uci.h"
#include "front/uci_go.h"
#include "front/uci_info.h"
#include "front/uci_position.h"
#include "position/settings.h"
#include "search/multipv.h"
#include "search/newgame.h"
#include "search/thinking.h"
#include "search/threads.h"
#include "search/timeman.h"
#include "search/ttable.h"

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
static void setBookFileOption(const char* path) {
    bool failed;
    printf("info string %s\n", setPolyglotBook(path, &failed));
}
static void setMultiPvOption(int64_t lines) { uciMultiPv = static_cast<int>(lines); }
static void setThreadsOption(int64_t threads) { searchThreadSetting = static_cast<int>(threads); }
static void setLimitStrengthOption(bool on) { strengthLimited = on; }
static void setEloOption(int64_t elo) { strengthElo = static_cast<int>(elo); }
// Chess960 from the next "position" on; the game remembered was set up in
// the other mode, so the next "position" line sets up afresh.
static void setChess960Option(bool on) {
    settings.chess960 = on ? 1 : 0;
    forgetUciGame();
}
static void setAnalyseModeOption(bool on) { uciAnalyseMode = on; }

// A spin option sets a number (a table size in MBytes, a count, a level),
// a check option a switch, a string option a file name.  The defaults are
// the sizes start-up requests and the initial values of what they set.
enum class UciOptionType { SPIN, CHECK, STRING };

struct UciOption {
    const char* name;
    UciOptionType type;
    int defaultValue;   // spin: the number; check: 1 true, 0 false; string: empty
    int smallest, largest;
    void (*setSpin)(int64_t);
    void (*setCheck)(bool);
    void (*setString)(const char*);
};

static const UciOption UCI_OPTIONS[] = {
    {"Hash", UciOptionType::SPIN, 32, SMALLEST_TABLE_MBYTES, LARGEST_TABLE_MBYTES, setHashOption,
     nullptr, nullptr},
    {"Threads", UciOptionType::SPIN, 1, 1, MAX_SEARCH_THREADS, setThreadsOption, nullptr, nullptr},
    {"PawnHash", UciOptionType::SPIN, 8, SMALLEST_TABLE_MBYTES, LARGEST_TABLE_MBYTES,
     setPawnHashOption, nullptr, nullptr},
    {"PieceHash", UciOptionType::SPIN, 8, SMALLEST_TABLE_MBYTES, LARGEST_TABLE_MBYTES,
     setPieceHashOption, nullptr, nullptr},
    {"OwnBook", UciOptionType::CHECK, 1, 0, 1, nullptr, setOwnBookOption, nullptr},
    {"Ponder", UciOptionType::CHECK, 1, 0, 1, nullptr, setPonderOption, nullptr},
    {"BookFile", UciOptionType::STRING, 0, 0, 0, nullptr, nullptr, setBookFileOption},
    {"MultiPV", UciOptionType::SPIN, 1, 1, MAX_ROOT_LINES, setMultiPvOption, nullptr, nullptr},
    {"UCI_LimitStrength", UciOptionType::CHECK, 0, 0, 1, nullptr, setLimitStrengthOption, nullptr},
    {"UCI_Elo", UciOptionType::SPIN, LEVEL_ELO_MAX, LEVEL_ELO_MIN, LEVEL_ELO_MAX, setEloOption,
     nullptr, nullptr},
    {"UCI_AnalyseMode", UciOptionType::CHECK, 0, 0, 1, nullptr, setAnalyseModeOption, nullptr},
    {"UCI_Chess960", UciOptionType::CHECK, 0, 0, 1, nullptr, setChess960Option, nullptr},
    {"Move Overhead", UciOptionType::SPIN, MOVE_OVERHEAD_DEFAULT_MS, 0, MOVE_OVERHEAD_LARGEST_MS,
     setMoveOverheadMilliseconds, nullptr, nullptr},
};

static void printOptions() {
    for (const UciOption& option : UCI_OPTIONS) {
        switch (option.type) {
        case UciOptionType::SPIN:
            printf("option name %s type spin default %d min %d max %d\n", option.name,
                   option.defaultValue, option.smallest, option.largest);
            break;
        case UciOptionType::CHECK:
            printf("option name %s type check default %s\n", option.name,
                   option.defaultValue ? "true" : "false");
            break;
        case UciOptionType::STRING:
            printf("option name %s type string default <empty>\n", option.name);
            break;
        }
    }
}

// The words from first up to (not including) stop, joined by blanks; false
// when they do not fit (out then holds as much of them as fits).
static bool joinWords(char** first, char** stop, char* out, size_t room) {
    size_t length = 0;
    out[0] = '\0';
    for (char** w = first; w < stop; w++) {
        int written = snprintf(out + length, room - length, w == first ? "%s" : " %s", *w);
        if (written < 0 || static_cast<size_t>(written) >= room - length) return false;
        length += static_cast<size_t>(written);
    }
    return true;
}

constexpr size_t OPTION_TEXT_ROOM = 256;
// A string value is taken whole or refused: no file name is ever cut.
constexpr size_t OPTION_STRING_ROOM = POLYGLOT_PATH_ROOM;

// A value for the option (value: the words from valueStart to valueEnd
// joined, cut at OPTION_TEXT_ROOM); a value it does not take is reported.
static void setOption(const UciOption* option, const char* value, char** valueStart,
                      char** valueEnd) {
    if (option->type == UciOptionType::STRING) {
        char text[OPTION_STRING_ROOM];
        if (joinWords(valueStart, valueEnd, text, sizeof text))
            option->setString(text);
        else
            printf("info string setoption: %s takes a text of at most %d bytes\n", option->name,
                   static_cast<int>(OPTION_STRING_ROOM - 1));
    } else if (option->type == UciOptionType::SPIN) {
        int64_t number;
        if (!readWholeNumber(value, &number) || number < option->smallest || number > option->largest) {
            printf("info string setoption: %s takes a whole number from %d to %d, not %s\n",
                   option->name, option->smallest, option->largest, value);
            return;
        }
        option->setSpin(number);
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
    char** valueStart = *nameEnd != nullptr ? nameEnd + 1 : nameEnd;
    char** valueEnd = valueStart;
    while (*valueEnd != nullptr) valueEnd++;
    joinWords(valueStart, valueEnd, value, sizeof value);

    const UciOption* option = nullptr;
    for (const UciOption& o : UCI_OPTIONS)
        if (strcasecmp(o.name, name) == 0) option = &o;
    if (option == nullptr) {
        printf("info string setoption: no option named %s\n", name);
        return;
    }
    // The tables are sized while the search thread is idle, and the other
    // options hold from the next search on: a "go" still running is answered
    // first, while one whose search has not started yet keeps it, and is
    // answered when that search ends.
    const bool held = stopSearch();
    if (!held) finishUciGo();
    setOption(option, value, valueStart, valueEnd);
    if (held) wakeSearch();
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
    forgetClockLag();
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
    linesReporter = uciLines;
    // Start-up leaves Black to move for xboard's sake; UCI starts with the
    // start position as it stands.
    setupStartPosition();
    resetClocks();
    uciIdentify(nullptr);
    return true;
}

}  // namespace varno
