// Whole games and searches through the real binary: the engine's moves,
// mates, the end of a game, analysis, autoplay.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "test_support.h"

using namespace varno_test;

namespace {

// The engine's move text: long algebraic notation, castling with the letter O.
const std::regex MOVE_TEXT("(O-O|O-O-O|[KQRBN]?[a-h][1-8][-x][a-h][1-8][QRBN]?)\\+?");
// A thinking line: depth, score, centiseconds, nodes, variation.
const std::regex THINKING_LINE("(^|\n) ?\\d+ +-?\\d+ +\\d+ +\\d+ [^\n]*\n");

// The move of the next "\nmove %s\n\n" at or after from; empty on timeout.
std::string nextEngineMove(EngineProcess* engine, size_t* from, double timeout) {
    size_t at = waitForOutputFrom(engine, "\nmove ", *from, timeout);
    if (at == std::string::npos) return "";
    size_t end = waitForOutputFrom(engine, "\n\n", at + 6, timeout);
    if (end == std::string::npos) return "";
    *from = end;
    return engine->output.substr(at + 6, end - at - 6);
}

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

// Plays the first of the candidates the engine accepts; false if none.
bool playOpponentMove(EngineProcess* engine, const std::vector<std::string>& candidates,
                      int* pingNumber) {
    for (const std::string& move : candidates) {
        size_t from = engine->output.size();
        std::string pong = "pong " + std::to_string(++*pingNumber);
        sendText(engine, move + "\nping " + std::to_string(*pingNumber) + "\n");
        if (waitForOutputFrom(engine, pong, from, 10) == std::string::npos) return false;
        if (engine->output.find("illegal move", from) == std::string::npos) return true;
    }
    return false;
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
    int ping = 0;
    for (const auto& candidates : white) {
        ASSERT_TRUE(playOpponentMove(&engine, candidates, &ping));
        size_t from = engine.output.size();
        std::string reply = nextEngineMove(&engine, &from, 20);
        ASSERT_TRUE(std::regex_match(reply, MOVE_TEXT)) << engine.output;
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
        EXPECT_TRUE(std::regex_match(engine.output.substr(moveAt + 5, end - moveAt - 5), MOVE_TEXT));
        EXPECT_EQ(engine.output[moveAt - 1], '\n');
        collectOutput(&engine, 0.15);
        if (engine.output.find("game has ended.", from) != std::string::npos) break;
    }
    EXPECT_EQ(played, 3) << engine.output;
    EXPECT_NE(engine.output.find("\ngame has ended.\n"), std::string::npos) << engine.output;
    EXPECT_EQ(engine.output.find("computer mates"), std::string::npos);
    EXPECT_EQ(finishEngine(&engine), 0);
}

struct SearchEndCase {
    const char* name;
    const char* fen;
    const char* expected;     // regex of everything after the "go" line's newline
};

void PrintTo(const SearchEndCase& c, std::ostream* os) { *os << c.name; }

const SearchEndCase SEARCH_END_CASES[] = {
    {"MateInOneIsAnnounced", "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - -",
     "\nmove Ra1-a8\\+?\n\n\ncomputer mates\n"},
    {"MateInTwoIsNotAnnounced", "k7/8/2K5/8/8/8/8/7R w - -", "\nmove [^\n]+\n\n"},
    {"CheckmatedSideEndsTheGame", "R5k1/5ppp/8/8/8/8/5PPP/6K1 b - -", "\ngame has ended.\n"},
    {"StalematedSideEndsTheGame", "k7/8/1Q6/8/8/8/8/7K b - -", "\ngame has ended.\n"},
};

class SearchEnd : public ::testing::TestWithParam<SearchEndCase> {};

TEST_P(SearchEnd, ReportsExactly) {
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine));
    sendText(&engine, std::string("setboard ") + GetParam().fen + "\ngo\n");
    size_t from = waitForOutput(&engine, "\nnormal mode on\n\n") ? engine.output.size() : 0;
    ASSERT_GT(from, 0u);
    ASSERT_NE(waitForAny(&engine, {"\nmove ", "game has ended."}, from, 20), std::string::npos);
    collectOutput(&engine, 0.3);
    EXPECT_TRUE(std::regex_match(engine.output.substr(from), std::regex(GetParam().expected)))
        << engine.output.substr(from);
    EXPECT_EQ(finishEngine(&engine), 0);
}

INSTANTIATE_TEST_SUITE_P(Game, SearchEnd, ::testing::ValuesIn(SEARCH_END_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
