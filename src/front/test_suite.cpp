// Test suites: "test" loads one position of testsuite.epd, "benchsearch"
// times how soon the search finds the best move of every all.epd position.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "book/book_file.h"
#include "front/search_thread.h"
#include "front/test_suite.h"
#include "movegen/movegen.h"
#include "position/position.h"
#include "position/settings.h"
#include "search/gamelog.h"
#include "search/iterate.h"
#include "search/newgame.h"
#include "search/thinking.h"
#include "search/threads.h"
#include "search/timeman.h"

namespace varno {

void extractEpdField(char* out, int outRoom, const char* line, const char* opcode) {
    out[0] = '\0';
    const char* operand = strstr(line, opcode);
    if (operand == nullptr) return;
    operand += strlen(opcode);
    size_t length = strcspn(operand, ";");
    if (length > static_cast<size_t>(outRoom - 1)) length = static_cast<size_t>(outRoom - 1);
    memcpy(out, operand, length);
    out[length] = '\0';
}

Move expectedMove;
Move expectedMoves[EXPECTED_MOVES_ROOM];
int expectedMoveCount = 0;
int64_t solutionTime;
int64_t solutionNodes;

bool isExpectedMove(const Move& m) {
    if (m.from == expectedMove.from && m.to == expectedMove.to) return true;
    for (int i = 0; i < expectedMoveCount; i++)
        if (m.from == expectedMoves[i].from && m.to == expectedMoves[i].to) return true;
    return false;
}

constexpr int64_t TEST_SUITE_STOP = 10000000;

void recordSolution(SearchRecord*, const Move& best) {
    if (!isExpectedMove(best)) {
        solutionTime = 0;
        solutionNodes = 0;
        return;
    }
    const int64_t elapsed = clockMicros() - searchStartTime;
    if (solutionTime == 0) {
        solutionNodes = static_cast<int64_t>(searchNodes());
        solutionTime = elapsed;
    } else if (elapsed + TIME_ALLOWANCE > TEST_SUITE_STOP) {
        raiseSearchStop();
    }
    if (elapsed + TIME_ALLOWANCE > hardTimeLimit / 2) raiseSearchStop();
}

constexpr const char* TEST_SUITE_FILE = "testsuite.epd";
constexpr int TEST_LINE_ROOM = 1024;
constexpr int TEST_MESSAGE_ROOM = 256;

// The text of an EPD tag: from three characters after its first letter
// (the tag, one blank) to the next ";" or the end of the line.  Returns where
// the text ends.
static const char* tagText(const char* tag, char* out, int outRoom) {
    const char* text = tag + 2;
    if (*text != '\0') text++;
    size_t length = strcspn(text, ";");
    size_t copied = length < static_cast<size_t>(outRoom - 1) ? length : static_cast<size_t>(outRoom - 1);
    memcpy(out, text, copied);
    out[copied] = '\0';
    return text + length;
}

// Appends to the test message, cutting what does not fit.
static void appendText(char* message, const char* text) {
    size_t used = strlen(message);
    size_t room = TEST_MESSAGE_ROOM - 1 - used;
    size_t length = strlen(text);
    if (length > room) length = room;
    memcpy(message + used, text, length);
    message[used + length] = '\0';
}

static bool findTestLine(FILE* file, const char* match, char* line) {
    while (fgets(line, TEST_LINE_ROOM, file) != nullptr)
        if (strstr(line, match) != nullptr) return true;
    return false;
}

void testCommand(const char* match) {
    stopSearchAndDrop();
    FILE* file = fopen(TEST_SUITE_FILE, "r");
    if (file == nullptr) {
        printf("file %s not found\n", TEST_SUITE_FILE);
        return;
    }
    char line[TEST_LINE_ROOM];
    bool found = findTestLine(file, match, line);
    fclose(file);
    if (!found) {
        printf("position %s not found\n", match);
        return;
    }
    // A line that cannot be set up leaves a new game, and says so.
    const bool loaded = setupGameFromFen(line) == SETUP_OK;

    const char* id = strstr(line, "id");
    if (id == nullptr) {
        if (!loaded) puts("position not loaded: illegal position");
        return;
    }
    char idText[TEST_MESSAGE_ROOM], commentText[TEST_MESSAGE_ROOM];
    const char* idEnd = tagText(id, idText, TEST_MESSAGE_ROOM);
    const char* comment = *idEnd == ';' ? strstr(idEnd + 1, "c0") : nullptr;
    char message[TEST_MESSAGE_ROOM] = "";
    appendText(message, "position ");
    appendText(message, idText);
    appendText(message, " ");
    if (comment != nullptr) {
        tagText(comment, commentText, TEST_MESSAGE_ROOM);
        appendText(message, "(");
        appendText(message, commentText);
        appendText(message, ") ");
    }
    if (loaded) {
        appendText(message, "loaded");
        fputs(message, stdout);
    } else {
        appendText(message, "not loaded: illegal position");
        puts(message);
    }
}

// The "bm" operand against the root moves.  One move sets expectedMove; an
// operand listing several moves (blank-separated) accepts any of them.  Text
// that matches no move leaves the previous expectation in place.
void readExpectedMoves(const char* text) {
    Move move;
    if (textToMove(text, &move, rootMoves, rootMovesEnd)) {
        expectedMove = move;
        expectedMoveCount = 0;
        return;
    }
    char words[TEST_LINE_ROOM];
    snprintf(words, sizeof words, "%s", text);
    Move found[EXPECTED_MOVES_ROOM];
    int count = 0;
    for (char* word = strtok(words, " \n\r\t"); word != nullptr && count < EXPECTED_MOVES_ROOM;
         word = strtok(nullptr, " \n\r\t"))
        if (textToMove(word, &move, rootMoves, rootMovesEnd)) found[count++] = move;
    if (count == 0) return;
    expectedMove = found[0];
    memcpy(expectedMoves, found, sizeof(Move) * static_cast<size_t>(count));
    expectedMoveCount = count;
}

constexpr const char* SUITE_FILE = "all.epd";
constexpr const char* HARD_POSITIONS_FILE = "100.epd";
constexpr int SUITE_LINE_ROOM = 499;        // lines of up to 498 characters
constexpr int64_t SUITE_TIME_LIMIT = 100000000;
constexpr int64_t QUICK_SOLUTION = 1000000;

// Searches one suite position; returns the solution time in microseconds,
// the full limit when the best move was not found, and -1 (after a line
// saying so) for a line that cannot be set up, which is not searched.
static int64_t runSuitePosition(const char* line) {
    char field[SUITE_LINE_ROOM];
    if (setupGameFromFen(line) != SETUP_OK) {
        extractEpdField(field, sizeof field, line, "id ");
        printf("%s: not loaded, illegal position\n\n", field);
        return -1;
    }
    rootMovesEnd = generateMoves(&position, rootMoves);
    extractEpdField(field, sizeof field, line, "c0 ");
    printf("***** %s ", field);
    extractEpdField(field, sizeof field, line, "bm ");
    readExpectedMoves(field);
    printf("***** %s\n", field);
    refreshGamePosition();
    writeBoardDiagram(&position, stdout);

    softTimeLimit = SUITE_TIME_LIMIT;
    hardTimeLimit = SUITE_TIME_LIMIT;
    solutionTime = 0;
    beginSearch(DEFAULT_ROOT_OPTIONS);
    mainSearch.onBestMove = recordSolution;
    iterate(settings.searchDepth);
    mainSearch.onBestMove = nullptr;

    extractEpdField(field, sizeof field, line, "id ");
    int64_t time = solutionTime == 0 ? SUITE_TIME_LIMIT : solutionTime;
    printf("%s: %4.3f solution time\n\n", field, static_cast<double>(time) / 1e6);
    return time;
}

// The book stays out of the way: a book move would be no search at all.
void benchSearchCommand() {
    stopSearchAndDrop();
    setvbuf(stdout, nullptr, _IONBF, 0);
    postEnabled = true;
    FILE* suite = fopen(SUITE_FILE, "r");
    if (suite == nullptr) return;
    FILE* hard = fopen(HARD_POSITIONS_FILE, "a");
    bool bookWasDisabled = bookDisabled;
    bookDisabled = true;

    char line[SUITE_LINE_ROOM];
    double logSum = 0.0;
    int count = 0;
    while (fgets(line, sizeof line, suite) != nullptr) {
        int64_t time = runSuitePosition(line);
        if (time < 0) continue;
        if (time > QUICK_SOLUTION && time < SUITE_TIME_LIMIT && hard != nullptr) fputs(line, hard);
        logSum += std::log(static_cast<double>(time) / 1e6);
        count++;
    }
    bookDisabled = bookWasDisabled;
    printf("Mean time (geometric) %4.3f s\n", count > 0 ? std::exp(logSum / count) : 0.0);
    fclose(suite);
    if (hard != nullptr) fclose(hard);
    // Later searches are no test: an expected move left behind would stop
    // an analysis as soon as that move became best.
    expectedMoveCount = 0;
    expectedMove = Move{};
}

}  // namespace varno
