// UCI "go", "stop" and "ponderhit", and the "bestmove" that answers every
// "go" exactly once.
//
// A timed "go" (the clock of the side to move, or a time per move) is a
// search of the engine's own move: normal mode, the engine's clocks set from
// the GUI's figures, the time step deriving the search's limits, and the
// move time guard watching the GUI's clock.  Every other "go" ("infinite",
// "ponder", only a depth or a node count, or nothing at all) searches
// without time limits, as analysis does.  "infinite" and "ponder" hold the
// result until "stop" (or, pondering, "ponderhit"), even when the search
// ends by itself; the others answer when it ends.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sched.h>

#include "front/move_time_guard.h"
#include "front/number_text.h"
#include "front/search_thread.h"
#include "front/strength.h"
#include "front/uci_go.h"
#include "front/uci_position.h"
#include "movegen/movegen.h"
#include "position/position.h"
#include "position/settings.h"
#include "position/units.h"
#include "search/clock_plan.h"
#include "search/iterate.h"
#include "search/newgame.h"
#include "search/thinking.h"
#include "search/timeman.h"

namespace varno {

// What a "go" line asks for; times in milliseconds, -1 when not given.
struct GoRequest {
    int64_t time[2];        // remaining time: [0] White, [1] Black
    int64_t increment[2];
    int64_t movesToGo;      // 0: not given
    int64_t moveTime;
    int64_t depth;          // plies, 0: not given
    int64_t nodes;          // 0: not given
    bool infinite;
    bool ponder;
};

static bool goPending = false;     // a "go" not yet answered with "bestmove"
static bool holdResult = false;    // answer only after "stop" ("ponderhit")
static bool resultReady = false;   // the held search has ended
static bool pondering = false;     // a "go ponder" waiting for its "ponderhit"
static float scoreBeforePonder;    // mainSearch.previousBestScore before the ponder search

// What a "go ponder" line gives the search once the move pondered on is
// played: worked out from its clock figures while the search thread is still
// idle (the time step reads the position, which the ponder search owns), and
// handed to the running search at the hit.
struct PonderHitLimits {
    bool timed;
    bool infinite;
    int side;                       // the side to move, whose clock then runs
    int64_t softTimeLimit, hardTimeLimit;
    bool planned;                   // on the GUI's clock: the plan starts at the hit
    ClockPlan plan;
};
static PonderHitLimits ponderHitLimits;

// The GUI's clock of each side (White, Black) as the last planned "go" of
// the game gave it, and how long the engine took to answer it: the next
// "go" for that side shows what the move really cost.
struct ClockWitness {
    bool valid;
    int64_t clock, increment, answered;
};
static ClockWitness clockWitness[2];
static int64_t clockLag[2];
static int witnessedSide = -1;     // the side of the running planned "go", or -1
static int64_t goReceivedAt = 0;

constexpr int64_t LARGEST_LAG_SAMPLE = 1000000;

int64_t observeClockLag(int64_t lag, int64_t previousClock, int64_t increment, int64_t answered,
                        int64_t clock) {
    const int64_t decayed = lag - lag / 4;
    const int64_t sample = previousClock + increment - clock - answered;
    if (sample < 0 || sample > LARGEST_LAG_SAMPLE) return decayed;
    return std::max(sample, decayed);
}

void forgetClockLag() {
    for (int side = 0; side < 2; side++) {
        clockWitness[side].valid = false;
        clockLag[side] = 0;
    }
    witnessedSide = -1;
}

constexpr int64_t LARGEST_MILLIS = 1000000000000;   // 31 years; no product overflows
constexpr int64_t LARGEST_COUNT = 1000000000000;
constexpr int SUDDEN_DEATH_MOVES = 40;   // as "level 0 ..." reads no move count
constexpr int64_t LARGEST_MOVES_TO_GO = 1000;
constexpr int SHALLOWEST_DEPTH = 1;      // one iteration of one ply
constexpr int DEEPEST_DEPTH = MAX_SEARCH_PLIES;

// --- Answer ---------------------------------------------------------------------

// A search stopped before its first root move came back leaves no move: the
// search's stand-in, the first legal move in the root search's order, taken
// here from the game's moves.
static bool firstLegalMove(Move* out) {
    Move list[MAX_MOVES];
    Move* end = std::copy(rootMoves, rootMovesEnd, list);
    sortMoves(list, end, position.sideToMove, SORTED_MOVES);
    return firstLegalMove(&position, list, end, out);
}

// The search thread is idle: its result, with the reply the principal
// variation expects as the move to ponder on.
static void printBestMove() {
    goPending = false;
    holdResult = false;
    resultReady = false;
    endClockPlan();
    if (witnessedSide >= 0) {
        clockWitness[witnessedSide].answered = clockMicros() - goReceivedAt;
        clockWitness[witnessedSide].valid = true;
        witnessedSide = -1;
    }
    if (pondering) {
        // A ponder search that was not hit leaves no trace in the next search.
        pondering = false;
        mainSearch.previousBestScore = scoreBeforePonder;
    }
    Move best = mainSearch.bestMove;
    if (isNoMove(best) && !firstLegalMove(&best)) {
        puts("bestmove 0000");
        return;
    }
    char bestText[8], ponderText[8];
    moveToCoordinate(best, bestText);
    Move line[2];
    if (principalVariation(best, line, 2) == 2)
        printf("bestmove %s ponder %s\n", bestText, moveToCoordinate(line[1], ponderText));
    else
        printf("bestmove %s\n", bestText);
}

void finishUciGo() {
    if (!goPending) return;
    finishSearch();
    printBestMove();
}

void uciStopCommand(char**) { finishUciGo(); }

void uciSearchFinished() {
    while (!isSearchIdle()) sched_yield();
    searchFinished.store(false);
    if (!goPending) return;
    if (holdResult) {
        resultReady = true;
        return;
    }
    printBestMove();
}

constexpr int TIMED_SEARCH_WAIT_MS = 5;
constexpr int IDLE_WAIT_MS = 100;

int uciInputWaitMilliseconds() {
    int wait = inputWaitMilliseconds();
    return goPending && !holdResult ? std::min(wait, TIMED_SEARCH_WAIT_MS) : std::min(wait, IDLE_WAIT_MS);
}

// --- Reading "go" ------------------------------------------------------------------

// The number after key; bad or negative input is reported and read as what
// it can safely mean (a missing number leaves the field as it was, a
// negative one is 0).
static char** readGoValue(char** word, const char* key, int64_t* field, int64_t largest) {
    int64_t value;
    if (!readWholeNumber(*word, &value)) {
        printf("info string go: %s needs a number%s%s\n", key, *word ? ", not " : "", *word ? *word : "");
        return *word ? word + 1 : word;
    }
    if (value < 0) {
        printf("info string go: %s %lld is negative, taken as 0\n", key, static_cast<long long>(value));
        value = 0;
    }
    *field = std::min(value, largest);
    return word + 1;
}

// Words up to the next key belong to "searchmoves".
static bool isGoKey(const char* word) {
    static const char* const KEYS[] = {"wtime", "btime", "winc", "binc", "movestogo", "movetime",
                                       "depth", "nodes", "mate", "infinite", "ponder", "searchmoves"};
    for (const char* key : KEYS)
        if (strcmp(word, key) == 0) return true;
    return false;
}

// The moves after "searchmoves", up to the next key: the root search is
// restricted to the legal ones.  A word that is no legal move is left out;
// when none is left, every move is searched.
static char** readSearchMoves(char** word) {
    bool listed = false;
    for (; *word != nullptr && !isGoKey(*word); word++) {
        listed = true;
        Move move;
        if (!findCoordinateMove(*word, &move)) {
            printf("info string go: searchmoves: %s is no legal move, left out\n", *word);
            continue;
        }
        if (uciSearchMoveCount < MAX_MOVES) uciSearchMoves[uciSearchMoveCount++] = move;
    }
    if (uciSearchMoveCount == 0)
        printf("info string go: searchmoves %s, every move is searched\n",
               listed ? "lists no legal move" : "lists no move");
    return word;
}

static void readGo(char** word, GoRequest* r) {
    uciSearchMoveCount = 0;
    *r = GoRequest{{-1, -1}, {0, 0}, 0, -1, 0, 0, false, false};
    while (*word != nullptr) {
        const char* key = *word++;
        if (strcmp(key, "wtime") == 0) word = readGoValue(word, key, &r->time[0], LARGEST_MILLIS);
        else if (strcmp(key, "btime") == 0) word = readGoValue(word, key, &r->time[1], LARGEST_MILLIS);
        else if (strcmp(key, "winc") == 0) word = readGoValue(word, key, &r->increment[0], LARGEST_MILLIS);
        else if (strcmp(key, "binc") == 0) word = readGoValue(word, key, &r->increment[1], LARGEST_MILLIS);
        else if (strcmp(key, "movestogo") == 0) word = readGoValue(word, key, &r->movesToGo, LARGEST_MOVES_TO_GO);
        else if (strcmp(key, "movetime") == 0) word = readGoValue(word, key, &r->moveTime, LARGEST_MILLIS);
        else if (strcmp(key, "depth") == 0) word = readGoValue(word, key, &r->depth, LARGEST_COUNT);
        else if (strcmp(key, "nodes") == 0) word = readGoValue(word, key, &r->nodes, LARGEST_COUNT);
        else if (strcmp(key, "infinite") == 0) r->infinite = true;
        else if (strcmp(key, "ponder") == 0) r->ponder = true;
        else if (strcmp(key, "mate") == 0) {
            // A mate in n moves is found by a search of 2n plies, which ends
            // as soon as it finds one.
            int64_t mateMoves = 0;
            word = readGoValue(word, key, &mateMoves, DEEPEST_DEPTH);
            if (mateMoves > 0 && (r->depth == 0 || 2 * mateMoves < r->depth)) r->depth = 2 * mateMoves;
        } else if (strcmp(key, "searchmoves") == 0) {
            word = readSearchMoves(word);
        } else {
            printf("info string go: unknown word %s ignored\n", key);
        }
    }
}

// --- Starting the search -----------------------------------------------------------

static bool isTimed(const GoRequest& r) {
    int us = position.sideToMove > 0 ? 0 : 1;
    return r.moveTime >= 0 || r.time[us] >= 0;
}

// The engine's clock of the side to move holds what the GUI's figures give
// for the moves to go (the increments still to come included).  On the
// GUI's clock the clock plan decides how long the move takes (the clocks'
// own limits are lifted): its times are returned in *plan, and start with
// the search unless it is a ponder search, whose plan starts at the hit.  A
// time per move ("movetime") sets the search no limits of its own: the guard
// lets it search until that time is nearly spent, inside the clock when the
// line gives one too.  True when the move has a clock plan.
static bool setClocksFromGui(const GoRequest& r, ClockPlan* plan) {
    int side = position.sideToMove;
    int us = side > 0 ? 0 : 1;
    int64_t remaining, guardTime, moves;
    endClockPlan();
    bool planned = r.moveTime < 0;
    uciClockLeft = r.time[us] >= 0 ? r.time[us] * MICROS_PER_MILLI : -1;
    if (!planned) {
        remaining = r.moveTime * MICROS_PER_MILLI;
        if (r.time[us] >= 0) remaining = std::min(remaining, r.time[us] * MICROS_PER_MILLI);
        guardTime = remaining;
        moves = 1;
        settings.moveTime = std::max<int64_t>(r.moveTime * MICROS_PER_MILLI, 1);   // 0 would be a clock
    } else {
        moves = r.movesToGo > 0 ? r.movesToGo : SUDDEN_DEATH_MOVES;
        int64_t clock = r.time[us] * MICROS_PER_MILLI;
        remaining = clock + r.increment[us] * MICROS_PER_MILLI * (moves - 1);
        guardTime = std::min(remaining, 2 * clock);
        settings.moveTime = 0;
    }
    guiTimeLeft = guardTime;
    settings.mode = MODE_NORMAL;
    int i = side + 1;
    runningClock = side;
    remainingTime[i] = remaining;
    movesToGo[i] = static_cast<int32_t>(moves + 1);   // the time step counts this move
    lastClockReading = static_cast<double>(clockMicros());
    timeStep();
    if (!planned) return false;
    const int64_t clock = r.time[us] * MICROS_PER_MILLI, increment = r.increment[us] * MICROS_PER_MILLI;
    ClockWitness& witness = clockWitness[us];
    if (witness.valid)
        clockLag[us] = observeClockLag(clockLag[us], witness.clock, witness.increment, witness.answered, clock);
    witness = ClockWitness{false, clock, increment, 0};
    *plan = planClock(clock, increment, static_cast<int32_t>(r.movesToGo), gamePly(&position),
                      std::max(moveOverhead, clockLag[us]));
    softTimeLimit = 0;
    hardTimeLimit = 0;
    return true;
}

static void liftTimeLimits() {
    endClockPlan();
    settings.mode = MODE_ANALYZE;
    runningClock = 0;
    softTimeLimit = 0;
    hardTimeLimit = 0;
}

void uciGoCommand(char** args) {
    // The GUI's clock has been running since the line arrived.
    const int64_t goReceived = clockMicros();
    finishUciGo();
    GoRequest r;
    readGo(args, &r);
    searchThreadDepth = r.depth > 0 ? static_cast<int>(std::clamp<int64_t>(r.depth, SHALLOWEST_DEPTH,
                                                                             DEEPEST_DEPTH)) * ONE_PLY
                                    : DEEPEST_DEPTH * ONE_PLY;
    uciNodeLimit = static_cast<uint64_t>(r.nodes);
    pondering = r.ponder;
    uciInfinite = r.infinite;
    uciAnalysis = r.infinite || uciAnalyseMode;
    holdResult = r.infinite || r.ponder;
    resultReady = false;
    if (r.ponder) {
        scoreBeforePonder = mainSearch.previousBestScore;
        ponderHitLimits = PonderHitLimits{!r.infinite && isTimed(r), r.infinite, position.sideToMove, 0, 0,
                                          false, ClockPlan{0, 0}};
        if (ponderHitLimits.timed) {
            ponderHitLimits.planned = setClocksFromGui(r, &ponderHitLimits.plan);
            ponderHitLimits.softTimeLimit = softTimeLimit;
            ponderHitLimits.hardTimeLimit = hardTimeLimit;
        }
    }
    ClockPlan plan;
    witnessedSide = -1;
    if (!r.infinite && !r.ponder && isTimed(r)) {
        if (setClocksFromGui(r, &plan)) {
            startClockPlan(plan, goReceived);
            // Only a move searched on the clock from its "go" shows the lag.
            witnessedSide = position.sideToMove > 0 ? 0 : 1;
            goReceivedAt = goReceived;
        }
    } else {
        liftTimeLimits();
    }
    goPending = true;
    wakeSearch();
}

// The move pondered on was played: the running search becomes the
// engine's own, with the clock of the "go ponder" line counted from now (the
// GUI's clock of the engine starts at the hit).  The start moves first, so
// that the limits are never measured from the start of the ponder search.
// A ponder search that has ended by itself already is answered at once.
void uciPonderhitCommand(char**) {
    if (!goPending || !pondering) return;
    pondering = false;
    holdResult = ponderHitLimits.infinite;
    if (resultReady && !holdResult) {
        printBestMove();
        return;
    }
    if (!ponderHitLimits.timed) return;
    const int64_t hit = clockMicros();
    if (ponderHitLimits.planned) startClockPlan(ponderHitLimits.plan, hit);
    searchStartTime = hit;
    softTimeLimit = ponderHitLimits.softTimeLimit;
    hardTimeLimit = ponderHitLimits.hardTimeLimit;
    runningClock = ponderHitLimits.side;
    settings.mode = MODE_NORMAL;
    armMoveTimeGuard();
}

}  // namespace varno
