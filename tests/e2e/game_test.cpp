// Whole games and searches through the real binary: the engine's moves,
// mates, the end of a game, analysis, autoplay.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "movegen/movegen.h"
#include "position/position.h"
#include "engine_output.h"
#include "test_support.h"

using namespace varno_test;

namespace {

// The engine's move text: long algebraic notation, castling with the letter O.
// A thinking line: depth, score, centiseconds, nodes, variation.
const std::regex THINKING_LINE("(^|\n) ?\\d+ +-?\\d+ +\\d+ +\\d+ [^\n]*\n");

// Waits until one of the needles shows at or after from; its offset or npos.
size_t waitForAny(EngineProcess* engine, const std::vector<std::string>& needles, size_t from,
                  double timeout) {
    for (double waited = 0; waited < timeout; waited += 0.05) {
        for (const std::string& needle : needles) {
            size_t at = engine->output.find(needle, from);
            if (at != std::string::npos) return at;
        }
        collectOutput(engine, 0.05);
    }
    return std::string::npos;
}

// Plays the first of the candidates the engine accepts; returns it, or an
// empty text if it accepts none.
std::string playOpponentMove(EngineProcess* engine, const std::vector<std::string>& candidates,
                             int* pingNumber) {
    for (const std::string& move : candidates) {
        size_t from = engine->output.size();
        std::string pong = "pong " + std::to_string(++*pingNumber);
        sendText(engine, move + "\nping " + std::to_string(*pingNumber) + "\n");
        if (waitForOutputFrom(engine, pong, from, 10) == std::string::npos) return "";
        if (engine->output.find("illegal move", from) == std::string::npos) return move;
    }
    return "";
}

// The test keeps its own copy of the game in the in-process position.
// The legal move of the copy written as text (the engine's long algebraic
// text, check mark or not, or coordinates); false if there is none.
bool findLegalMoveOfCopy(std::string text, varno::Move* out) {
    varno::Position* pos = &varno::position;
    if (!text.empty() && text.back() == '+') text.pop_back();
    varno::Move list[varno::MAX_MOVES];
    varno::Move* end = varno::generateMoves(pos, list);
    for (varno::Move* m = list; m < end; ++m) {
        std::string written = varno::moveToText(*m);
        if (!written.empty() && written.back() == '+') written.pop_back();
        char coordinate[8];
        if (written != text && text != varno::moveToCoordinate(*m, coordinate)) continue;
        varno::makeMove(pos, *m);
        const bool legal = !varno::kingAttacked(pos, pos->sideToMove);
        varno::unmakeMove(pos);
        if (!legal) continue;
        *out = *m;
        return true;
    }
    return false;
}

void playInCopy(const varno::Move& m) {
    varno::makeMove(&varno::position, m);
    varno::position.sideToMove = -varno::position.sideToMove;
}

TEST(Game, EveryOpponentMoveIsAnsweredWithALegalMoveAndThinking) {
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine));
    sendText(&engine, "new\nlevel 40 1 0\npost\n");
    const std::vector<std::vector<std::string>> white = {
        {"e2e4"},
        {"g1f3", "b1c3", "a2a3", "h2h3"},
        {"b1c3", "f1e2", "a2a3", "h2h3", "b2b3"},
    };
    setupFen(varno::START_FEN);
    int ping = 0;
    for (const auto& candidates : white) {
        const std::string played = playOpponentMove(&engine, candidates, &ping);
        ASSERT_FALSE(played.empty()) << engine.output;
        varno::Move move;
        ASSERT_TRUE(findLegalMoveOfCopy(played, &move)) << played;
        playInCopy(move);
        size_t from = engine.output.size();
        std::string reply = nextEngineMove(&engine, &from, 20);
        ASSERT_TRUE(isMoveLineText(reply)) << engine.output;
        // A legal move of the position it answers, with a check mark only
        // when it gives check.
        ASSERT_TRUE(findLegalMoveOfCopy(reply, &move)) << reply << " is not legal\n" << engine.output;
        playInCopy(move);
        if (reply.back() == '+') {
            EXPECT_TRUE(varno::kingAttacked(&varno::position, varno::position.sideToMove)) << reply;
        }
        EXPECT_EQ(engine.output.find("game has ended"), std::string::npos);
    }
    EXPECT_TRUE(std::regex_search(engine.output, THINKING_LINE)) << engine.output;
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

TEST(Game, AnalysisFollowsTheMovesAndPlaysNone) {
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine));
    sendText(&engine, "new\npost\nanalyze\n");
    ASSERT_TRUE(waitForOutput(&engine, "\nanalysis mode on \n\n"));
    size_t from = engine.output.size();
    ASSERT_NE(waitForOutputFrom(&engine, " 1. ", from), std::string::npos) << engine.output;
    sendText(&engine, "e2e4\n");
    from = engine.output.size();
    // Black to move: the variation starts with three dots.
    ASSERT_NE(waitForOutputFrom(&engine, " ...", from), std::string::npos) << engine.output;
    sendText(&engine, "e7e5\n");
    from = engine.output.size();
    ASSERT_NE(waitForOutputFrom(&engine, " 2. ", from), std::string::npos) << engine.output;
    sendText(&engine, "exit\n");
    ASSERT_TRUE(waitForOutput(&engine, "\nanalysis mode off \n\n"));
    collectOutput(&engine, 0.3);
    EXPECT_EQ(engine.output.find("move "), std::string::npos);
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// "go" (or "?") during an analysis starts the engine's own search, timed
// by its clock and watched by the move time guard: the thinking starts
// again at depth 2, and the move comes.  Without the book the start
// position is analysed, not answered from the book.
TEST(Game, GoDuringAnalysisStartsATimedSearchOfTheEnginesMove) {
    for (const char* go : {"go", "?"}) {
        EngineProcess engine;
        ASSERT_TRUE(startEngine(&engine));
        sendText(&engine, "new\nnobook\nlevel 40 0:05 0\ntime 100\notim 100\npost\nanalyze\n");
        ASSERT_TRUE(waitForOutput(&engine, "\nanalysis mode on \n\n"));
        ASSERT_NE(waitForOutputFrom(&engine, "\n 4 ", 0), std::string::npos) << engine.output;
        sendText(&engine, std::string(go) + "\n");
        size_t from = engine.output.size();
        const size_t restart = waitForOutputFrom(&engine, "\n 2 ", from, 30);
        std::string move = nextEngineMove(&engine, &from, 30);
        EXPECT_TRUE(isMoveLineText(move)) << go << engine.output.substr(from);
        EXPECT_LT(restart, from) << go << engine.output;
        sendText(&engine, "quit\n");
        EXPECT_EQ(finishEngine(&engine), 0);
    }
}

// After "exit" the engine is in force mode: moves and "new" start no
// analysis, and a second "exit" ends the program.
TEST(Game, ExitLeavesAnalysisForForceMode) {
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine));
    sendText(&engine, "new\npost\nanalyze\n");
    ASSERT_TRUE(waitForOutput(&engine, "\nanalysis mode on \n\n"));
    ASSERT_NE(waitForOutputFrom(&engine, " 1. ", 0), std::string::npos) << engine.output;
    sendText(&engine, "exit\n");
    ASSERT_TRUE(waitForOutput(&engine, "\nanalysis mode off \n\n"));
    const size_t from = engine.output.size();
    sendText(&engine, "e2e4\nping 1\n");
    ASSERT_NE(waitForOutputFrom(&engine, "pong 1\n", from), std::string::npos);
    collectOutput(&engine, 0.3);
    sendText(&engine, "new\nping 2\n");
    ASSERT_NE(waitForOutputFrom(&engine, "pong 2\n", from), std::string::npos);
    collectOutput(&engine, 0.3);
    EXPECT_EQ(engine.output.substr(from), "\n\n\npong 1\n\n\n\npong 2\n");
    sendText(&engine, "exit\nping 3\n");
    EXPECT_EQ(finishEngine(&engine), 0);
    EXPECT_EQ(engine.output.find("pong 3"), std::string::npos) << engine.output.substr(from);
}

TEST(Game, AutoplayPlaysOneMovePerCommandUntilTheGameEnds) {
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine));
    // White mates in two: Kb6, Kb8 forced, Rh8 mate.
    sendText(&engine, "setboard k7/8/2K5/8/8/8/8/7R w - -\n");
    int played = 0;
    for (int turn = 0; turn < 6; turn++) {
        size_t from = engine.output.size();
        sendText(&engine, "auto\n");
        ASSERT_NE(waitForOutputFrom(&engine, "\nautoplay mode on\n\n", from), std::string::npos);
        size_t moveAt = waitForAny(&engine, {"move ", "game has ended."}, from, 20);
        if (engine.output.find("game has ended.", from) != std::string::npos) break;
        ASSERT_NE(moveAt, std::string::npos) << engine.output;
        played++;
        // Autoplay writes "move %s\n" without the blank lines of normal play.
        size_t end = waitForOutputFrom(&engine, "\n", moveAt, 5);
        EXPECT_TRUE(isMoveLineText(engine.output.substr(moveAt + 5, end - moveAt - 5)));
        EXPECT_EQ(engine.output[moveAt - 1], '\n');
        collectOutput(&engine, 0.15);
        if (engine.output.find("game has ended.", from) != std::string::npos) break;
    }
    EXPECT_EQ(played, 3) << engine.output;
    EXPECT_NE(engine.output.find("\ngame has ended.\n1-0 {White mates}\n"), std::string::npos)
        << engine.output;
    EXPECT_EQ(engine.output.find("computer mates"), std::string::npos);
    EXPECT_EQ(finishEngine(&engine), 0);
}

struct SearchEndCase {
    const char* name;
    const char* fen;
    const char* expected;     // regex of everything after the "go" line's newline
};

void PrintTo(const SearchEndCase& c, std::ostream* os) { *os << c.name; }

// Every end of the game is followed by its result, as clients wait for it.
const SearchEndCase SEARCH_END_CASES[] = {
    {"MateInOneIsAnnounced", "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - -",
     "\nmove a1a8\n\n\ncomputer mates\n1-0 \\{White mates\\}\n"},
    {"BlacksMateInOneIsAnnounced", "3r2k1/8/8/8/8/8/5PPP/6K1 b - -",
     "\nmove d8d1\n\n\ncomputer mates\n0-1 \\{Black mates\\}\n"},
    {"MateInTwoIsNotAnnounced", "k7/8/2K5/8/8/8/8/7R w - -", "\nmove [^\n]+\n\n"},
    {"CheckmatedSideEndsTheGame", "R5k1/5ppp/8/8/8/8/5PPP/6K1 b - -",
     "\ngame has ended.\n1-0 \\{White mates\\}\n"},
    {"CheckmatedWhiteEndsTheGame", "6k1/8/8/8/8/8/5PPP/r5K1 w - -",
     "\ngame has ended.\n0-1 \\{Black mates\\}\n"},
    {"StalematedSideEndsTheGame", "k7/8/1Q6/8/8/8/8/7K b - -",
     "\ngame has ended.\n1/2-1/2 \\{Stalemate\\}\n"},
};

class SearchEnd : public ::testing::TestWithParam<SearchEndCase> {};

TEST_P(SearchEnd, ReportsExactly) {
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine));
    sendText(&engine, std::string("setboard ") + GetParam().fen + "\ngo\n");
    // The reply starts right after the mode line, which may arrive in one
    // read with what follows it.
    const std::string modeLine = "\nnormal mode on\n\n";
    const size_t at = waitForOutputFrom(&engine, modeLine, 0);
    ASSERT_NE(at, std::string::npos) << engine.output;
    const size_t from = at + modeLine.size();
    const std::regex expected(GetParam().expected);
    waitUntil(&engine, [&](const std::string& out) { return std::regex_match(out.substr(from), expected); });
    // Nothing more comes after the reply.
    collectOutput(&engine, 0.3);
    EXPECT_TRUE(std::regex_match(engine.output.substr(from), expected)) << engine.output.substr(from);
    EXPECT_EQ(finishEngine(&engine), 0);
}

INSTANTIATE_TEST_SUITE_P(Game, SearchEnd, ::testing::ValuesIn(SEARCH_END_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
