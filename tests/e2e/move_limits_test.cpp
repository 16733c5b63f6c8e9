// Limits of one move over xboard as clients set them: seconds per move
// ("st"), a fixed number of nodes ("nps" with "st"), and the scores of the
// thinking lines a client reads.  The facts come from the engine's own
// thinking lines (the time and the nodes of its search), not from how fast
// the machine is.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "position/position.h"


#include "test_support.h"

using namespace varno_test;

namespace {

// White to move in a middlegame far from any book line.
const char* const MIDDLEGAME = "r1bq1rk1/pp4bp/2np4/2p1p1p1/P1N1P3/1P1P1NP1/1BP1QPKP/1R3R2 w - -";

struct ThinkingLine {
    std::string score;
    long long centiseconds;
    long long nodes;
    std::string withoutTime;   // the line with its time field left out
};

// The thinking lines of text, in order.
std::vector<ThinkingLine> thinkingLines(const std::string& text) {
    static const std::regex line("(^|\n)( ?\\d+ +(-?\\d+)) +(\\d+)( +(\\d+) [^\n]*)(?=\n)");
    std::vector<ThinkingLine> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        out.push_back({m[3].str(), std::stoll(m[4].str()), std::stoll(m[6].str()), m[2].str() + m[5].str()});
    }
    return out;
}

struct Move {
    std::string text;                  // the engine's move
    std::vector<ThinkingLine> lines;   // the thinking of its search
    double seconds = 0;                // from the last line sent to the move
};

// Sends the lines (ending in "go") and reads the engine's move and the
// thinking before it; an empty text on timeout.
Move playOneMove(EngineProcess* engine, const std::string& lines, double timeout = 20) {
    Move move;
    size_t from = engine->output.size();
    auto sent = std::chrono::steady_clock::now();
    sendText(engine, lines);
    size_t at = waitForOutputFrom(engine, "\nmove ", from, timeout);
    if (at == std::string::npos) return move;
    move.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    size_t end = waitForOutputFrom(engine, "\n\n", at + 6, timeout);
    if (end == std::string::npos) return move;
    move.text = engine->output.substr(at + 6, end - at - 6);
    move.lines = thinkingLines(engine->output.substr(from, at - from));
    return move;
}

Move searchMiddlegame(const std::string& limits) {
    EngineProcess engine;
    if (!startEngine(&engine)) return {};
    Move move = playOneMove(&engine, std::string("setboard ") + MIDDLEGAME + "\neasy\npost\n" + limits + "go\n");
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
    return move;
}

// "st" is seconds per move, fractions too, as python-chess sends it: no
// "time" from the GUI, the engine's clock left as "new" set it.  The search
// says when it ended; the move itself comes well within a generous bound.
TEST(SecondsPerMove, StPlaysWithinItsTime) {
    for (const auto& [st, seconds] : {std::pair{"1", 1.0}, std::pair{"0.5", 0.5}}) {
        Move move = searchMiddlegame(std::string("st ") + st + "\n");
        ASSERT_FALSE(move.text.empty()) << st;
        ASSERT_FALSE(move.lines.empty()) << st;
        EXPECT_LE(move.lines.back().centiseconds, seconds * 100) << st;
        EXPECT_LT(move.seconds, seconds + 2) << st;
    }
}

// "nps 1000" and "st 20": 20 seconds of node time, 20,000 nodes.  The game
// does not depend on the clock: two runs search the same tree to the node
// and play the same move.
TEST(NodeTime, NpsAndStSearchAFixedNumberOfNodes) {
    Move first = searchMiddlegame("nps 1000\nst 20\n");
    ASSERT_FALSE(first.text.empty());
    ASSERT_FALSE(first.lines.empty());
    EXPECT_LE(first.lines.back().nodes, 20000);
    EXPECT_GE(first.lines.back().nodes, 19000);
    Move second = searchMiddlegame("nps 1000\nst 20\n");
    EXPECT_EQ(second.text, first.text);
    ASSERT_EQ(second.lines.size(), first.lines.size());
    for (size_t i = 0; i < first.lines.size(); i++)
        EXPECT_EQ(second.lines[i].withoutTime, first.lines[i].withoutTime) << i;
}

// "nps 0" measures the clock again: one second of search is far more than
// the thousand nodes it would be on node time.
TEST(NodeTime, NpsZeroGoesBackToTheClock) {
    Move move = searchMiddlegame("nps 1000\nnps 0\nst 1\n");
    ASSERT_FALSE(move.lines.empty());
    EXPECT_GT(move.lines.back().nodes, 2000);
}

// A mate in n moves reads 100000 + n, being mated in n moves -(100000 + n).
TEST(ThinkingScores, MatesInTheProtocolsConvention) {
    const struct {
        const char* fen;
        const char* score;    // of the search's last line
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - -", "100001"},
        {"k7/8/2K5/8/8/8/8/7R w - -", "100002"},
        {"k7/8/1K6/8/8/8/8/7R b - -", "-100001"},   // Kb8, the one move, then Rh8
    };
    for (const auto& c : cases) {
        EngineProcess engine;
        ASSERT_TRUE(startEngine(&engine));
        Move move = playOneMove(&engine, std::string("setboard ") + c.fen + "\neasy\npost\ngo\n");
        ASSERT_FALSE(move.lines.empty()) << c.fen << engine.output;
        EXPECT_EQ(move.lines.back().score, c.score) << c.fen << engine.output;
        sendText(&engine, "quit\n");
        EXPECT_EQ(finishEngine(&engine), 0);
    }
}

}  // namespace
