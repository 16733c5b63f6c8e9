// Pondering and takeback, in process: a real search thread driven through
// the interpreter and the input loop's handling of a finished search, with
// the game state compared field by field.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <sched.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "book/book_file.h"
#include "front/game_board.h"
#include "front/input_loop.h"
#include "front/ponder.h"
#include "front/search_thread.h"
#include "movegen/movegen.h"
#include "position/position.h"
#include "position/relaxed_atomic.h"
#include "position/settings.h"
#include "search/iterate.h"
#include "search/newgame.h"
#include "search/search_record.h"
#include "search/thinking.h"
#include "search/threads.h"
#include "search/timeman.h"
#include "search/ttable.h"
#include "interpreter_driver.h"
#include "test_support.h"

using namespace varno;

namespace {

const char* const MIDDLEGAME = "r1bq1rk1/pp4bp/2np4/2p1p1p1/P1N1P3/1P1P1NP1/1BP1QPKP/1R3R2 b - -";
// White mates in two whatever Black does (Black has king and pawn moves):
// the engine's searches end at the mate, so they are the same every time.
const char* const MATE_IN_TWO = "k7/7p/2K5/8/8/8/8/1R6 w - -";

using front_test::run;
using front_test::waitUntil;

bool searchDone() { return searchFinished.load() && isSearchIdle(); }

// The engine's clock for the next timeStep: the hard limit at -1.7 s puts the
// search's deadline 0.3 s after its start (the limits add 2 s).  The elapsed
// time is charged to the no-clock entry.
void shortClock(int side) {
    runningClock = 0;
    remainingTime[side + 1] = -1700000;
    movesToGo[side + 1] = 1;
}

// Everything of the game that a search or a takeback could leave changed.
struct Snapshot {
    std::vector<int64_t> board, lists, repetition, undo, gameMoves, pst;
    std::vector<int64_t> scalars;
    bool operator==(const Snapshot&) const = default;
};

int64_t floatBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

float floatBitsBack(int64_t bits) {
    uint32_t b = static_cast<uint32_t>(bits);
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

void addMove(std::vector<int64_t>* out, const Move& m) {
    out->insert(out->end(), {m.from, m.to, m.kind, m.piece, m.captures, floatBits(m.score)});
}

Snapshot snapshot() {
    const Position& p = position;
    Snapshot s;
    s.board.assign(p.board, p.board + BOARD_CELLS);
    for (const PieceList& list : p.pieceLists) s.lists.insert(s.lists.end(), list.squares, list.squares + list.count);
    s.repetition.assign(p.repetition.slots, p.repetition.slots + REPETITION_SLOTS);
    for (const UndoEntry* u = p.undoStack; u < p.undoTop; u++) {
        addMove(&s.undo, u->move);
        s.undo.insert(s.undo.end(), {u->savedEp, u->savedCastling, u->captured, u->savedHalfmove});
    }
    for (const Move* m = rootMoves; m < rootMovesEnd; m++) addMove(&s.gameMoves, *m);
    for (const auto& row : p.pst)
        for (float f : row) s.pst.push_back(floatBits(f));
    s.scalars = {p.epSquare, p.castling, p.sideToMove, p.halfmoveClock, p.nonPawnMaterial,
                 static_cast<int64_t>(p.keys.hashKey), static_cast<int64_t>(p.keys.pawnKey),
                 static_cast<int64_t>(p.keys.whitePieceKey), static_cast<int64_t>(p.keys.blackPieceKey),
                 gamePly(&p), floatBits(mainSearch.previousBestScore)};
    return s;
}

// The names of the parts that differ, for the failure message.
std::string difference(const Snapshot& a, const Snapshot& b) {
    std::string out;
    auto part = [&](const char* name, const std::vector<int64_t>& x, const std::vector<int64_t>& y) {
        if (x == y) return;
        out += std::string(name) + " (";
        for (size_t i = 0; i < std::max(x.size(), y.size()); i++)
            if (i >= x.size() || i >= y.size() || x[i] != y[i]) {
                out += "first at " + std::to_string(i) + ") ";
                break;
            }
    };
    part("board", a.board, b.board);
    part("piece lists", a.lists, b.lists);
    part("repetition", a.repetition, b.repetition);
    part("undo stack", a.undo, b.undo);
    part("game moves", a.gameMoves, b.gameMoves);
    part("piece-square tables", a.pst, b.pst);
    part("scalars", a.scalars, b.scalars);
    return out;
}

std::string coordinate(const Move& m) {
    char text[8];
    return moveToCoordinate(m, text);
}

// The moves of a variation text, without move numbers and leading dots.
std::vector<std::string> variationMoves(const char* text) {
    std::vector<std::string> out;
    std::istringstream words(text);
    std::string w;
    while (words >> w) {
        if (w.rfind("...", 0) == 0) w = w.substr(3);
        if (!w.empty() && w.back() != '.') out.push_back(w);
    }
    return out;
}

class Ponder : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        varno_test::initEngineOnce();
        setupStartPosition();
        if (!searchThreadStarted.load()) startSearchThread();
        while (!searchThreadStarted.load()) sched_yield();
        while (!isSearchIdle()) sched_yield();
        // The thread's first search resets the clocks; the tests set their own.
        setupGameFromFen("7k/8/8/8/8/8/6q1/7K w - -");
        run({"go"});
        waitUntil(searchDone, 20);
        searchFinished.store(false);
        engineMovePending.store(false);
    }
    void SetUp() override {
        saved = settings;
        bookDisabled = true;
        settings.ponder = 1;
        settings.mode = MODE_NORMAL;
    }
    void TearDown() override {
        stopPondering();
        stopSearch();
        searchFinished.store(false);
        engineMovePending.store(false);
        settings = saved;
    }

    // Sets up fen, lets the engine search its move with the short clock (or
    // the clock as it stands) and plays it as the input loop does; the
    // engine's move is returned.
    Move engineMoves(const char* fen, bool shortSearch) {
        setupGameFromFen(fen);
        if (shortSearch) shortClock(position.sideToMove);
        run({"go"});
        EXPECT_TRUE(waitUntil(searchDone, 20));
        Move played = mainSearch.bestMove;
        handleFinishedSearch();
        return played;
    }

    // The engine's move on fen, taken as the game's move without a search.
    void playOnBoard(const char* fen, Move move) {
        setupGameFromFen(fen);
        for (const Move* m = rootMoves; m < rootMovesEnd; m++)
            if (sameMove(*m, move)) move = *m;
        playGameMove(move);
        refreshGamePosition();
    }

    EngineSettings saved;
};

TEST_F(Ponder, TheExpectedReplyIsTheSecondMoveOfTheVariation) {
    setupGameFromFen(MIDDLEGAME);
    shortClock(position.sideToMove);
    run({"go"});
    ASSERT_TRUE(waitUntil(searchDone, 20));
    static char whole[VARIATION_TEXT_ROOM], tail[VARIATION_TEXT_ROOM];
    variationText(mainSearch.bestMove, whole);
    std::vector<std::string> pv = variationMoves(whole);
    ASSERT_GE(pv.size(), 2u) << whole;

    handleFinishedSearch();
    ASSERT_TRUE(ponderState.active);
    Move reply = ponderState.reply;
    stopPondering();
    variationText(reply, tail);
    std::vector<std::string> replyLine = variationMoves(tail);
    ASSERT_FALSE(replyLine.empty());
    EXPECT_EQ(replyLine[0], pv[1]) << whole << " / " << tail;
}

// The expected reply is the table's move of the position after the engine's
// move when it is a legal move there; a pinned piece's move stored in the
// table, no entry, or a book move played (no search: Pos 0) give none.
TEST(ExpectedReply, TheTablesLegalMoveOnly) {
    varno_test::initEngineOnce();
    const bool savedBookDisabled = bookDisabled;
    const uint64_t savedPos = mainSearch.Pos;
    bookDisabled = true;
    // Black to move; its rook on e7 is pinned by White's rook on e2.
    const char* const fen = "4k3/4r3/8/8/8/8/4R3/4K3 b - -";
    struct Case {
        const char* stored;     // nullptr: no entry
        uint64_t positions;
        const char* reply;      // nullptr: none
    };
    const Case cases[] = {
        {"e8d8", 1, "e8d8"}, {"e7e3", 1, "e7e3"}, {"e7a7", 1, nullptr},
        {nullptr, 1, nullptr}, {"e8d8", 0, nullptr},
    };
    for (const Case& c : cases) {
        setupGameFromFen(fen);
        hashClear();
        if (c.stored != nullptr) {
            Move m{};
            ASSERT_EQ(textToMove(c.stored, &m, rootMoves, rootMovesEnd), 1) << c.stored;
            hashStore(&position, 256, 0.0f, -1.0f, 1.0f, m, false);
        }
        mainSearch.Pos = c.positions;
        Move reply{};
        const bool found = findExpectedReply(&reply);
        EXPECT_EQ(found, c.reply != nullptr) << (c.stored ? c.stored : "no entry");
        if (found && c.reply != nullptr) {
            EXPECT_EQ(coordinate(reply), c.reply);
        }
    }
    mainSearch.Pos = savedPos;
    bookDisabled = savedBookDisabled;
    hashClear();
}

// The hit keeps the search running: it has searched the time it pondered
// and then its own, the search from scratch only its own.
TEST_F(Ponder, AHitHasSearchedMoreThanTheSameSearchFromScratch) {
    const Move engineMove = engineMoves(MIDDLEGAME, true);
    ASSERT_TRUE(ponderState.active);
    const std::string reply = coordinate(ponderState.reply);
    const int engineSide = ponderState.reply.piece > 0 ? -1 : 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));

    shortClock(engineSide);
    run({reply});
    EXPECT_FALSE(ponderState.active);
    EXPECT_TRUE(engineMovePending.load());
    // The engine's clock, whatever the searched board says about the side.
    EXPECT_EQ(runningClock, engineSide);
    EXPECT_EQ(hardTimeLimit.load(), -1700000);
    ASSERT_TRUE(waitUntil(searchDone, 20));
    const uint64_t hitNodes = mainSearch.moves + mainSearch.qMoves;
    const int hitDepth = reportedDepth(&mainSearch);
    const Move hitMove = mainSearch.bestMove;
    handleFinishedSearch();
    stopPondering();

    settings.ponder = 0;
    playOnBoard(MIDDLEGAME, engineMove);
    shortClock(engineSide);
    run({reply});
    ASSERT_TRUE(waitUntil(searchDone, 20));
    const uint64_t scratchNodes = mainSearch.moves + mainSearch.qMoves;
    const int scratchDepth = reportedDepth(&mainSearch);
    EXPECT_TRUE(hitNodes > scratchNodes || hitDepth > scratchDepth)
        << hitNodes << " nodes, depth " << hitDepth << " against " << scratchNodes << ", " << scratchDepth;
    EXPECT_FALSE(isNoMove(hitMove));
}

// The opponent's legal moves on the board other than avoid, as text.
std::vector<std::string> otherLegalMoves(const Move& avoid) {
    std::vector<std::string> out;
    for (const Move* m = rootMoves; m < rootMovesEnd; m++) {
        if (sameMove(*m, avoid)) continue;
        makeMove(&position, *m);
        bool legal = !kingAttacked(&position, position.sideToMove);
        unmakeMove(&position);
        if (legal) out.push_back(coordinate(*m));
    }
    return out;
}

struct SearchResult {
    Snapshot game;
    Move best;
    float score;
    uint64_t nodes, positions;
};

SearchResult finishedSearch() {
    EXPECT_TRUE(waitUntil(searchDone, 20));
    return {snapshot(), mainSearch.bestMove, mainSearch.bestScore, mainSearch.moves + mainSearch.qMoves, mainSearch.Pos + mainSearch.qPos};
}

// Another reply than the expected one: the engine's answer is searched as
// it would have been without pondering, node for node, on the same game.
TEST_F(Ponder, AMissSearchesAsWithoutPondering) {
    engineMoves(MATE_IN_TWO, false);
    ASSERT_TRUE(ponderState.active);
    const Move expected = ponderState.reply;
    stopPondering();
    const std::vector<std::string> misses = otherLegalMoves(expected);
    ASSERT_FALSE(misses.empty());

    engineMoves(MATE_IN_TWO, false);
    ASSERT_TRUE(ponderState.active);
    ASSERT_TRUE(sameMove(ponderState.reply, expected));
    run({misses[0]});
    EXPECT_FALSE(ponderState.active);
    const SearchResult pondered = finishedSearch();

    settings.ponder = 0;
    engineMoves(MATE_IN_TWO, false);
    ASSERT_FALSE(ponderState.active);
    run({misses[0]});
    const SearchResult plain = finishedSearch();

    EXPECT_TRUE(pondered.game == plain.game) << difference(pondered.game, plain.game);
    EXPECT_TRUE(sameMove(pondered.best, plain.best));
    EXPECT_EQ(pondered.score, plain.score);
    EXPECT_EQ(pondered.nodes, plain.nodes);
    EXPECT_EQ(pondered.positions, plain.positions);
}

// The ponder search found the mate and ended before the opponent moved:
// the hit plays its move at once, with no search of its own.
TEST_F(Ponder, AHitOnAnEndedPonderSearchPlaysItsMoveAtOnce) {
    engineMoves(MATE_IN_TWO, false);
    ASSERT_TRUE(ponderState.active);
    ASSERT_TRUE(waitUntil(searchDone, 20));
    handleFinishedSearch();          // not the engine's move yet: nothing is played
    EXPECT_TRUE(ponderState.active);
    const uint64_t ponderNodes = mainSearch.moves + mainSearch.qMoves;
    run({coordinate(ponderState.reply)});
    EXPECT_TRUE(searchFinished.load());
    EXPECT_TRUE(isSearchIdle());
    EXPECT_TRUE(engineMovePending.load());
    EXPECT_EQ(mainSearch.moves + mainSearch.qMoves, ponderNodes);
    EXPECT_GE(mainSearch.bestScore, 128.0f);
}

// "sd 2" ends the game's searches after their two-ply iteration: the
// analysis and the ponder search end there by themselves.  "analyze" sets
// the benchmark depth and leaves the ply limit.
TEST_F(Ponder, APlyLimitEndsAnalysisAndPonderSearches) {
    run({"sd", "2"});
    setupGameFromFen(MIDDLEGAME);
    run({"analyze"});
    EXPECT_EQ(settings.searchDepth, 32);
    ASSERT_TRUE(waitUntil(searchDone, 20));
    EXPECT_EQ(reportedDepth(&mainSearch) / 256, 2);
    run({"exit"});
    searchFinished.store(false);

    settings.mode = MODE_NORMAL;
    setupGameFromFen(MIDDLEGAME);
    run({"go"});
    ASSERT_TRUE(waitUntil(searchDone, 20));
    EXPECT_EQ(reportedDepth(&mainSearch) / 256, 2);
    handleFinishedSearch();
    ASSERT_TRUE(ponderState.active);
    ASSERT_TRUE(waitUntil(searchDone, 20));
    EXPECT_EQ(reportedDepth(&mainSearch) / 256, 2);
    gamePlyLimit = 0;
}

// Plies from 1 to 63 limit the game's searches; 0, larger values (bench
// depths in 1/256 ply) and negative ones lift the limit.  The benchmark
// depth is the number given, whatever it is.
TEST(PlyLimit, SdSetsItFromOneToSixtyThree) {
    const std::pair<const char*, int> cases[] = {{"1", 1}, {"2", 2}, {"63", 63}, {"64", 0},
                                                 {"0", 0}, {"512", 0}, {"-2", 0}};
    for (const auto& [text, limit] : cases) {
        gamePlyLimit = 5;
        run({"sd", text});
        EXPECT_EQ(gamePlyLimit.load(), limit) << text;
        EXPECT_EQ(settings.searchDepth, std::stoi(text)) << text;
    }
    gamePlyLimit = 0;
    settings.searchDepth = 16384;
}

struct TraceCase {
    std::vector<std::string> command;
    bool freshGame;       // sets up a new game; otherwise the game stays as before the reply
    int32_t mode;         // afterwards
};

// Commands during pondering: the reply is taken back, its search stopped and
// its result dropped; what each command does then is as without pondering.
TEST_F(Ponder, CommandsDuringPonderingLeaveNoTrace) {
    const TraceCase cases[] = {
        {{"force"}, false, MODE_FORCE},
        {{"easy"}, false, MODE_NORMAL},
        {{"result", "1-0"}, false, MODE_FORCE},
        {{"hash", "8"}, false, MODE_NORMAL},
        {{"new"}, true, MODE_NORMAL},
        {{"setboard", "4k3/8/8/8/8/8/8/4K2R", "w", "K", "-"}, true, MODE_NORMAL},
    };
    for (const TraceCase& c : cases) {
        settings.ponder = 0;
        engineMoves(MIDDLEGAME, true);
        const Snapshot before = snapshot();
        settings.ponder = 1;
        startPondering();
        ASSERT_TRUE(ponderState.active) << c.command[0];
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        run(c.command);
        EXPECT_FALSE(ponderState.active) << c.command[0];
        EXPECT_TRUE(isSearchIdle()) << c.command[0];
        EXPECT_FALSE(searchFinished.load()) << c.command[0];
        EXPECT_FALSE(engineMovePending.load()) << c.command[0];
        EXPECT_EQ(settings.mode.load(), c.mode) << c.command[0];
        const Snapshot pondered = snapshot();
        if (!c.freshGame) {
            EXPECT_TRUE(pondered == before) << c.command[0] << ": " << difference(pondered, before);
            continue;
        }
        // The same set-up without a ponder search before it.
        settings.mode = MODE_NORMAL;
        mainSearch.previousBestScore = floatBitsBack(pondered.scalars.back());
        run(c.command);
        const Snapshot plain = snapshot();
        EXPECT_TRUE(pondered == plain) << c.command[0] << ": " << difference(pondered, plain);
    }
}

// "go" and "analyze" search the game's position, the reply taken back.
TEST_F(Ponder, SearchesStartedDuringPonderingSearchTheGamePosition) {
    for (const char* command : {"go", "analyze"}) {
        settings.mode = MODE_NORMAL;
        engineMoves(MIDDLEGAME, true);
        ASSERT_TRUE(ponderState.active);
        const int opponent = ponderState.reply.piece > 0 ? 1 : -1;
        shortClock(opponent);
        run({command});
        EXPECT_FALSE(ponderState.active);
        if (std::string(command) == "analyze") {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            run({"exit"});
        }
        ASSERT_TRUE(waitUntil(isSearchIdle, 20));
        EXPECT_EQ(position.sideToMove, opponent) << command;
        ASSERT_FALSE(isNoMove(mainSearch.bestMove)) << command;
        EXPECT_EQ(mainSearch.bestMove.piece > 0 ? 1 : -1, opponent) << command;
        searchFinished.store(false);
    }
}

}  // namespace

namespace {

struct TakebackCase {
    const char* name;
    std::vector<std::string> moves;   // played in force mode from the start position
    std::vector<std::string> takebacks;
};

// Takebacks in force mode: each leaves the game exactly as it stood that many
// plies earlier (board, piece lists, repetition table, undo stack, game
// moves, piece-square tables).  The knights' round trip repeats the position
// after 1. Nf3 Nf6: that repetition was not stored again, so taking it back
// must keep the first one.
TEST_F(Ponder, TakebacksRestoreTheGameExactly) {
    const TakebackCase cases[] = {
        {"undo", {"e2e4", "d7d5", "e4d5", "d8d5"}, {"undo", "undo", "undo", "undo"}},
        {"remove", {"e2e4", "d7d5", "e4d5", "d8d5", "b1c3"}, {"remove", "remove"}},
        {"repetition", {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "b1c3"}, {"undo", "remove", "undo"}},
        {"castling and en passant", {"e2e4", "g8f6", "g1f3", "f6g8", "f1c4", "a7a6", "e1g1", "d7d5", "e4d5", "e7e5", "d5e6"},
         {"remove", "undo", "remove", "remove"}},
    };
    for (const TakebackCase& c : cases) {
        run({"new"});
        run({"force"});
        std::vector<Snapshot> history{snapshot()};
        for (const std::string& m : c.moves) {
            run({m});
            ASSERT_EQ(gamePly(&position), static_cast<int>(history.size())) << c.name << " " << m;
            history.push_back(snapshot());
        }
        size_t ply = history.size() - 1;
        for (const std::string& t : c.takebacks) {
            run({t});
            ply -= t == "undo" ? 1 : 2;
            const Snapshot now = snapshot();
            EXPECT_TRUE(now == history[ply]) << c.name << ", " << t << " to ply " << ply << ": "
                                             << difference(now, history[ply]);
        }
        // Play on from there: the moves after it are legal again.
        run({c.moves[ply]});
        EXPECT_TRUE(snapshot() == history[ply + 1]) << c.name;
    }
}

// After a takeback the repeated position is still known to the search: the
// knights' round trip comes back to the position after 1. Nf3 Nf6, and
// taking that back must not forget its first occurrence.
TEST_F(Ponder, ARepetitionIsStillKnownAfterATakeback) {
    run({"new"});
    run({"force"});
    for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6"}) run({m});
    run({"undo"});
    Move again;
    ASSERT_TRUE(textToMove("g8f6", &again, rootMoves, rootMovesEnd));
    makeMove(&position, again);
    position.sideToMove = -position.sideToMove;
    EXPECT_TRUE(repetitionAdd(&position)) << "the position after 1. Nf3 Nf6 is no longer in the table";
    position.sideToMove = -position.sideToMove;
    unmakeMove(&position);
}

// A takeback refused at the set-up changes nothing, not even a running
// analysis.
TEST_F(Ponder, ATakebackAtTheStartChangesNothing) {
    run({"new"});
    const Snapshot start = snapshot();
    for (const char* t : {"undo", "remove"}) {
        run({t});
        EXPECT_TRUE(snapshot() == start) << t;
    }
    run({"force"});
    run({"e2e4"});
    const Snapshot afterOne = snapshot();
    run({"remove"});
    EXPECT_TRUE(snapshot() == afterOne);
    setupGameFromFen(MIDDLEGAME);
    run({"analyze"});
    run({"undo"});
    EXPECT_FALSE(isSearchIdle());
    run({"exit"});
}

// With the engine's move and a pondered reply on the board, "undo" takes
// back the engine's move, not the reply, and "remove" the opponent's move too.
TEST_F(Ponder, TakebacksDuringPonderingCountTheGameOnly) {
    for (const char* t : {"undo", "remove"}) {
        setupGameFromFen(MIDDLEGAME);
        run({"force"});
        run({"a8b8"});
        const Snapshot beforeOpponent = snapshot();
        run({"a4a5"});
        const Snapshot beforeEngine = snapshot();
        shortClock(position.sideToMove);
        run({"go"});
        ASSERT_TRUE(waitUntil(searchDone, 20));
        handleFinishedSearch();
        ASSERT_TRUE(ponderState.active) << t;
        run({t});
        EXPECT_FALSE(ponderState.active);
        EXPECT_TRUE(isSearchIdle());
        EXPECT_FALSE(engineMovePending.load());
        const Snapshot now = snapshot();
        const Snapshot& expected = std::string(t) == "undo" ? beforeEngine : beforeOpponent;
        // The engine's search and its move leave other piece-list orders
        // behind than the set-up: compare what the game is.
        EXPECT_EQ(now.board, expected.board) << t;
        EXPECT_EQ(now.repetition, expected.repetition) << t;
        EXPECT_EQ(now.undo, expected.undo) << t;
        // All but the search's previous best score, which the engine's search set.
        EXPECT_EQ(std::vector<int64_t>(now.scalars.begin(), now.scalars.end() - 1),
                  std::vector<int64_t>(expected.scalars.begin(), expected.scalars.end() - 1)) << t;
    }
}

}  // namespace
