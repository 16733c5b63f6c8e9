// Commands that set the engine's switches, time controls and table sizes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "book/book_file.h"
#include "book/polyglot_book.h"
#include "eval/eval.h"
#include "front/commands_game.h"
#include "front/commands_settings.h"
#include "front/engine_main.h"
#include "front/game_log_control.h"
#include "front/interpret.h"
#include "front/move_time_guard.h"
#include "front/number_text.h"
#include "front/polyglot_option.h"
#include "front/search_thread.h"
#include "front/strength.h"
#include "position/settings.h"
#include "search/gamelog.h"
#include "search/tablebase.h"
#include "search/thinking.h"
#include "search/threads.h"
#include "search/timeman.h"
#include "search/ttable.h"

namespace varno {

// Times and move counts far beyond any game are cut to a billion (minutes,
// seconds, centiseconds or moves), so that no product below overflows.
constexpr int64_t LARGEST_TIME_NUMBER = 1000000000;
static int64_t clampTimeNumber(int64_t n) {
    return std::clamp<int64_t>(n, -LARGEST_TIME_NUMBER, LARGEST_TIME_NUMBER);
}

int64_t levelMoves = 0;
int64_t levelTime = 0;
int64_t levelSeconds = -1;

char** logCommand(char**) {
    gameLogEnabled = true;
    puts("\nlogging printf on\n");
    return nullptr;
}

char** nologCommand(char**) {
    if (gameLogEnabled) closeGameLog();
    gameLogEnabled = false;
    puts("\nlogging printf off\n");
    return nullptr;
}

// Read and otherwise unused.
char** debugCommand(char** args) {
    int64_t level;
    if (args[0] == nullptr || args[0][0] == '\0')
        puts("\ndebug takes one parameter\n");
    else if (!readWholeNumber(args[0], &level))
        puts("\ndebug: wrong parameter\n");
    return nullptr;
}

char** bookCommand(char**) {
    bookDisabled = false;
    puts("\nusing opening book\n");
    return nullptr;
}

char** nobookCommand(char**) {
    bookDisabled = true;
    puts("\nnot using opening book\n");
    return nullptr;
}

// The words joined by single blanks (a line's blanks separate its words, so
// a file name with blanks arrives in pieces), cut at room.  A cut file name
// is still longer than the book accepts, so it is refused, never opened.
static void joinArguments(char** args, char* out, size_t room) {
    size_t length = 0;
    out[0] = '\0';
    for (char** word = args; *word != nullptr; word++) {
        int written = snprintf(out + length, room - length, word == args ? "%s" : " %s", *word);
        if (written < 0 || static_cast<size_t>(written) >= room - length) return;
        length += static_cast<size_t>(written);
    }
}

// The Polyglot book changes only while the search thread is idle: a running
// search is stopped (in normal mode its move so far is played), a search
// woken but not started yet runs with the new book, and an analysis starts
// again with it.
const char* changePolyglotBook(const char* path, bool* failed) {
    const bool analysing = settings.mode == MODE_ANALYZE && !isSearchIdle();
    const bool held = stopSearch();
    const char* report = setPolyglotBook(path, failed);
    if (analysing) restartAnalysis();
    else if (held) wakeSearch();
    return report;
}

const char* changeTablebasePath(const char* path) {
    const bool analysing = settings.mode == MODE_ANALYZE && !isSearchIdle();
    stopSearch();
    const char* report = setTablebasePath(path);
    if (analysing) restartAnalysis();
    return report;
}

// "egtpath syzygy DIR": the folders of the Syzygy tables (':' between
// them), as XBoard sends them for the egt feature; other kinds of tables
// are not Varno's.  Without tablebase support the line is ignored.
char** egtpathCommand(char** args) {
    if (!TABLEBASES_BUILT) return nullptr;
    if (args[0] == nullptr || strcmp(args[0], "syzygy") != 0) {
        printf("\nError (unsupported tablebases): egtpath %s\n", args[0] != nullptr ? args[0] : "");
        return nullptr;
    }
    char path[POLYGLOT_PATH_ROOM + 1];
    joinArguments(args + 1, path, sizeof path);
    printf("\n%s\n\n", changeTablebasePath(path));
    return nullptr;
}

// "polybook FILE"; without a file no Polyglot book is used.
char** polybookCommand(char** args) {
    char path[POLYGLOT_PATH_ROOM + 1];
    joinArguments(args, path, sizeof path);
    bool failed;
    printf("\n%s\n\n", changePolyglotBook(path, &failed));
    return nullptr;
}

constexpr double BYTES_PER_MBYTE = 1048576.0;

// The table commands stop a running search (its move is still played) and
// resize while the search thread is idle; a search woken but not started
// yet runs after the resize.

// A table size in MBytes as bytes for sizeTable; 0 when the text is no
// positive number (or rounds to no byte at all).  Sizes of 4096 MBytes and
// more are capped at the largest request the sizing takes.
static uint32_t requestedBytes(const char* text) {
    double mbytes;
    if (!readLeadingDecimal(text, &mbytes) || !(mbytes > 0.0)) return 0;
    double bytes = std::nearbyint(mbytes * BYTES_PER_MBYTE);
    if (bytes >= 4294967295.0) return 4294967295u;
    return static_cast<uint32_t>(bytes);
}

static int mbytesOf(const TableDescriptor* table) { return static_cast<int>(table->byteSize >> 20); }
static int kEntriesOf(const TableDescriptor* table) { return static_cast<int>(table->entryCount >> 10); }

// "memory": the tables together get the given number of MBytes, shared out
// as start-up shares out its requests (32 : 8 : 8 : 8 for the
// transposition table, the pawn cache and the two piece caches).  Every
// search thread has caches of its own, a helper's a HELPER_CACHE_FRACTION
// of the main search's, so the caches' part is divided among the threads
// in those proportions: with one thread the default tables are "memory
// 56", with four (1 + 3/4 shares) the table keeps its 32 MBytes and the
// main search's caches get 24/1.75 MBytes together.  A later change of the threads shares the caches' part out
// again when the next search starts; "hash", "hashp" or "hasha" size
// their tables as they say and end the sharing.
static double memoryShareBytes = 0.0;     // 0: no "memory" in force
static int memorySharedThreads = 0;        // the threads the caches were sized for

constexpr double REQUESTS_TOTAL =
    static_cast<double>(HASH_TABLE_REQUEST) + PAWN_CACHE_REQUEST + 2.0 * PIECE_CACHE_REQUEST;

static uint32_t shareOf(double bytes) {
    return static_cast<uint32_t>(std::clamp(std::nearbyint(bytes), 1.0, 4294967295.0));
}

static void sizeCachesForShare() {
    const double shares = 1.0 + static_cast<double>(searchThreadSetting - 1) / HELPER_CACHE_FRACTION;
    const double perThread = memoryShareBytes / REQUESTS_TOTAL / shares;
    sizePawnCache(shareOf(perThread * PAWN_CACHE_REQUEST));
    sizePieceCaches(shareOf(perThread * PIECE_CACHE_REQUEST));
    memorySharedThreads = searchThreadSetting;
}

void applyMemoryShare() {
    if (memoryShareBytes > 0.0 && memorySharedThreads != searchThreadSetting) sizeCachesForShare();
}

static void endMemoryShare() { memoryShareBytes = 0.0; }

// Sizes the tables at once, while the search thread is idle (a running
// search is stopped; its move is still played).  Nothing is said: the
// protocol expects no answer.
char** memoryCommand(char** args) {
    double mbytes;
    if (!readLeadingDecimal(args[0], &mbytes) || !(mbytes > 0.0) || !std::isfinite(mbytes)) {
        puts("\nusage: memory <MBytes for all tables together>\n");
        return nullptr;
    }
    // More than the machine has is capped at what it has, and said.
    const double machine = static_cast<double>(physicalMemoryBytes());
    const bool capped = mbytes * BYTES_PER_MBYTE > machine;
    if (capped)
        printf("\nmemory capped at %.0f MBytes, what the machine has\n\n", std::floor(machine / BYTES_PER_MBYTE));
    const bool held = stopSearch();
    memoryShareBytes = capped ? machine : mbytes * BYTES_PER_MBYTE;
    sizeHashTable(shareOf(memoryShareBytes * HASH_TABLE_REQUEST / REQUESTS_TOTAL));
    sizeCachesForShare();
    if (held) wakeSearch();
    return nullptr;
}

// "cores": the threads of the searches from the next one on; a search that
// runs goes on as it is.  More threads than the engine can use are taken
// as the most it can.
char** coresCommand(char** args) {
    int64_t threads;
    if (!readWholeNumber(args[0], &threads) || threads < 1) {
        puts("\nusage: cores <threads>\n");
        return nullptr;
    }
    searchThreadSetting = static_cast<int>(std::min<int64_t>(threads, MAX_SEARCH_THREADS));
    return nullptr;
}

char** hashCommand(char** args) {
    uint32_t bytes = requestedBytes(args[0]);
    if (bytes == 0) {
        puts("\nusage: hash <hashsize in MByte>\n");
        return nullptr;
    }
    const bool held = stopSearch();
    endMemoryShare();
    sizeHashTable(bytes);
    if (held) wakeSearch();
    printf("\nmain hashtable set to %d MBytes, %d k Entrys\n\n", mbytesOf(&hashTable),
           kEntriesOf(&hashTable));
    return nullptr;
}

char** hashpCommand(char** args) {
    uint32_t bytes = requestedBytes(args[0]);
    if (bytes == 0) {
        puts("\nusage: hashp <hashsize in MByte>\n");
        return nullptr;
    }
    const bool held = stopSearch();
    endMemoryShare();
    sizePawnCache(bytes);
    if (held) wakeSearch();
    printf("\npawn hashtable set to %d MBytes, %d k Entrys\n\n", mbytesOf(&pawnCacheTable),
           kEntriesOf(&pawnCacheTable));
    return nullptr;
}

char** hashaCommand(char** args) {
    uint32_t bytes = requestedBytes(args[0]);
    if (bytes == 0) {
        puts("\nusage: hasha <hashsize in MByte>\n");
        return nullptr;
    }
    const bool held = stopSearch();
    endMemoryShare();
    sizePieceCaches(bytes);
    if (held) wakeSearch();
    printf("\npiece hashtables set to %d MBytes, %d k Entrys each\n\n",
           mbytesOf(&whitePieceCacheTable), kEntriesOf(&whitePieceCacheTable));
    return nullptr;
}

constexpr int32_t MAX_GAME_PLY_LIMIT = 63;

char** sdCommand(char** args) {
    int64_t number;
    if (!readWholeNumber(args[0], &number)) return nullptr;
    int32_t depth = static_cast<int32_t>(std::clamp<int64_t>(number, INT32_MIN, INT32_MAX));
    settings.searchDepth = depth;
    // A benchmark depth this small (in 1/256 ply) means nothing: it is a
    // GUI's depth in plies, which limits the game's searches.  Any other
    // value lifts that limit.
    gamePlyLimit = depth >= 1 && depth <= MAX_GAME_PLY_LIMIT ? depth : 0;
    printf("\ndepth set to %d\n\n", depth);
    return nullptr;
}

constexpr int64_t MICROS_PER_MINUTE = 60000000;
constexpr int64_t MICROS_PER_SECOND = 1000000;

static void setBothBaseTimes(int64_t micros) {
    settings.baseTime[0] = micros;
    settings.baseTime[2] = micros;
}

// A leading decimal number of seconds ("0.1", "5"), cut to a billion
// seconds either way; false when the text does not start with one.
static bool readSeconds(const char* text, double* seconds) {
    double number;
    if (!readLeadingDecimal(text, &number) || std::isnan(number)) return false;
    *seconds = std::clamp(number, -static_cast<double>(LARGEST_TIME_NUMBER),
                          static_cast<double>(LARGEST_TIME_NUMBER));
    return true;
}

// "st": n seconds for every move, a decimal fraction allowed ("st 0.1"); a
// time of 0 (or less) is one second.  It is the base time of both colours
// too; the clocks are not reset.
char** stCommand(char** args) {
    double seconds;
    if (!readSeconds(args[0], &seconds)) return nullptr;
    int64_t micros = std::llround(seconds * MICROS_PER_SECOND);
    if (micros <= 0) micros = MICROS_PER_SECOND;
    forgetGuiClock();
    setBothBaseTimes(micros);
    settings.moveTime = micros;
    return nullptr;
}

// Nodes per second far beyond any machine are cut to a trillion.
constexpr int64_t LARGEST_NODE_RATE = 1000000000000;

// "nps": the game's searches measure their time in nodes, the given number
// of them a second; "nps 0" goes back to the wall clock.
char** npsCommand(char** args) {
    int64_t rate;
    if (!readWholeNumber(args[0], &rate) || rate < 0) {
        puts("\nusage: nps <nodes per second>\n");
        return nullptr;
    }
    setNodeRate(std::min(rate, LARGEST_NODE_RATE));
    return nullptr;
}

// The GUI's clock enters the time control only through the test against 80
// seconds; the time left is otherwise the engine's own clock.  The move time
// guard keeps the GUI's figure.
void timeCommand(int64_t centiseconds) {
    centiseconds = clampTimeNumber(centiseconds);
    guiTimeLeft = std::max<int64_t>(centiseconds, 0) * 10000;
    wordCounter++;
    int64_t moveNumber = wordCounter / 2;
    if (centiseconds <= 7999 || levelTime <= 2) {
        setBothBaseTimes(levelTime == 2 ? 8 * MICROS_PER_SECOND : levelTime * MICROS_PER_SECOND);
    } else if (moveNumber > levelMoves) {
        if (levelSeconds == -1)
            setBothBaseTimes(levelTime * 36000000);
        else
            setBothBaseTimes(levelTime * 2800000000LL + levelSeconds * MICROS_PER_MINUTE);
        settings.movesPerControl[0] = static_cast<int32_t>(levelMoves);
        settings.movesPerControl[2] = static_cast<int32_t>(levelMoves);
    }
    resetClocks();
}

char** timeWordCommand(char** args) {
    int64_t centiseconds;
    if (!readWholeNumber(args[0], &centiseconds)) return nullptr;
    timeCommand(centiseconds);
    return nullptr;
}

char** otimCommand(char**) { return nullptr; }

void levelCommand(const char* moves, const char* time, const char* increment) {
    levelMoves = 0;
    levelTime = 0;
    levelSeconds = -1;
    if (moves == nullptr || time == nullptr || increment == nullptr) {
        puts("\nusage: level <moves> <time> <increment>\n");
        return;
    }
    forgetGuiClock();
    settings.moveTime = 0;
    int64_t number = 0, minutes = 0, seconds = -1;
    const char* afterMoves;
    readLeadingNumber(moves, &number, &afterMoves);
    const char* colon = time;
    bool timeGiven = readLeadingNumber(time, &minutes, &colon);
    bool secondsGiven = timeGiven && *colon == ':' && readWholeNumber(colon + 1, &seconds);
    levelMoves = std::clamp<int64_t>(number, -LARGEST_TIME_NUMBER, LARGEST_TIME_NUMBER);
    levelTime = timeGiven ? clampTimeNumber(minutes) : 0;
    levelSeconds = secondsGiven ? clampTimeNumber(seconds) : -1;
    if (levelMoves == 0) levelMoves = 40;
    if (levelTime == 0) levelTime = 1;

    int64_t base = levelTime * MICROS_PER_MINUTE;
    if (secondsGiven) base += levelSeconds * MICROS_PER_SECOND;
    if (levelTime <= 2) base = levelTime * MICROS_PER_SECOND;
    setBothBaseTimes(base);
    settings.movesPerControl[0] = static_cast<int32_t>(levelMoves);
    settings.movesPerControl[2] = static_cast<int32_t>(levelMoves);
    resetClocks();
}

char** levelWordCommand(char** args) {
    const char* moves = args[0];
    const char* time = moves != nullptr ? args[1] : nullptr;
    const char* increment = time != nullptr ? args[2] : nullptr;
    levelCommand(moves, time, increment);
    return nullptr;
}

char** easyCommand(char**) {
    settings.ponder = 0;
    puts("\nponder off\n");
    return nullptr;
}

char** hardCommand(char**) {
    settings.ponder = 1;
    puts("\nponder on\n");
    return nullptr;
}

char** postCommand(char**) {
    postEnabled = true;
    puts("\npost on\n");
    return nullptr;
}

char** nopostCommand(char**) {
    postEnabled = false;
    puts("\npost off\n");
    return nullptr;
}

}  // namespace varno
