// Pondering, takeback and analysis that follows the board, through the real
// binary.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "front/ponder.h"
#include "movegen/bit_tables.h"
#include "movegen/move_steps.h"


#include "engine_output.h"
#include "test_support.h"

using namespace varno_test;

namespace {

const char* const MIDDLEGAME = "r1bq1rk1/pp4bp/2np4/2p1p1p1/P1N1P3/1P1P1NP1/1BP1QPKP/1R3R2 b - -";

// The engine on MIDDLEGAME with thinking output and a clock of 20 seconds
// for the game (the move time guard then stops each search after a fiftieth
// of it, about 0.4 s); returns the offset just after its first move, or 0.
size_t playFirstMove(EngineProcess* engine, std::string* move) {
    if (!startEngine(engine)) return 0;
    sendText(engine, std::string("setboard ") + MIDDLEGAME + "\nnobook\npost\ntime 2000\ngo\n");
    size_t from = 0;
    *move = nextEngineMove(engine, &from);
    return isMoveLineText(*move) ? from : 0;
}

// The variation of the last thinking line before offset: the engine's move
// and the reply it expects.
std::vector<std::string> lastVariation(const std::string& output, size_t offset) {
    std::vector<Thinking> lines = thinkingLines(output.substr(0, offset));
    return lines.empty() ? std::vector<std::string>{} : lines.back().moves;
}

// The engine pondering after its first move: the offset just after that
// move and the variation it came from, whose second move is the reply the
// engine ponders on.
struct Pondering {
    EngineProcess engine;
    size_t from = 0;
    std::vector<std::string> pv;
};

// Starts p's engine on its first move; a fatal failure when no move or no
// expected reply came.
void startPondering(Pondering* p) {
    std::string first;
    p->from = playFirstMove(&p->engine, &first);
    ASSERT_GT(p->from, 0u) << p->engine.output;
    p->pv = lastVariation(p->engine.output, p->from);
    ASSERT_GE(p->pv.size(), 2u) << p->engine.output;
}

// Waits until the ponder search, started after the engine's move at from,
// has posted a thinking line.
bool waitForPonderThinking(EngineProcess* engine, size_t from) {
    return waitUntil(engine, [from](const std::string& out) { return !thinkingLines(out.substr(from)).empty(); });
}

// A reply other than the expected one.
std::string missFor(const std::vector<std::string>& pv) { return pv[1] == "h3" ? "a5" : "h3"; }

// The expected reply: the search goes on, so its thinking never starts
// again at the first depths, and it answers with a legal move.
TEST(PonderThroughTheBinary, AHitGoesOnWithTheSearchAndMoves) {
    Pondering p;
    ASSERT_NO_FATAL_FAILURE(startPondering(&p));
    EngineProcess& engine = p.engine;
    const size_t from = p.from;
    const std::vector<std::string>& pv = p.pv;
    // The ponder search posts its thinking on the opponent's time.
    ASSERT_TRUE(waitForPonderThinking(&engine, from)) << engine.output.substr(from);
    std::vector<Thinking> pondered = thinkingLines(engine.output.substr(from));
    ASSERT_EQ(pondered.back().moves.size() > 0, true);
    const int ponderDepth = pondered.back().depth;

    size_t hit = engine.output.size();
    sendText(&engine, "time 2000\n" + pv[1] + "\n");
    size_t after = hit;
    std::string second = nextEngineMove(&engine, &after);
    EXPECT_TRUE(isMoveLineText(second)) << engine.output.substr(hit);
    EXPECT_EQ(engine.output.find("illegal move", hit), std::string::npos);
    for (const Thinking& t : thinkingLines(engine.output.substr(hit, after - hit)))
        EXPECT_GE(t.depth, ponderDepth) << engine.output.substr(hit, after - hit);
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// While the engine ponders, "hint" names the reply it ponders on (the second
// move of its last variation) in its own move notation, and the pondering
// goes on.
TEST(PonderThroughTheBinary, HintNamesThePonderedReply) {
    Pondering p;
    ASSERT_NO_FATAL_FAILURE(startPondering(&p));
    EngineProcess& engine = p.engine;
    const std::vector<std::string>& pv = p.pv;
    collectOutput(&engine, 0.2);
    size_t sent = engine.output.size();
    sendText(&engine, "hint\nping 1\n");
    ASSERT_NE(waitForOutputFrom(&engine, "pong 1", sent, 5), std::string::npos);
    std::smatch hint;
    std::string reply = engine.output.substr(sent);
    ASSERT_TRUE(std::regex_search(reply, hint, std::regex("\nHint: ([^\n]+)\n"))) << reply;
    ASSERT_TRUE(isLongAlgebraicText(hint[1].str())) << reply;
    // Both notations end in the destination square, before a promotion
    // letter and a check sign.
    const std::regex destination("([a-h][1-8])[QRBN]?\\+?$");
    std::smatch hinted, expected;
    const std::string hintText = hint[1].str();
    ASSERT_TRUE(std::regex_search(hintText, hinted, destination)) << hintText;
    ASSERT_TRUE(std::regex_search(pv[1], expected, destination)) << pv[1];
    EXPECT_EQ(hinted[1].str(), expected[1].str()) << reply << pv[1];
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// Any other reply: the engine answers it with a legal move of its own.
TEST(PonderThroughTheBinary, AMissIsAnsweredAsUsual) {
    Pondering p;
    ASSERT_NO_FATAL_FAILURE(startPondering(&p));
    EngineProcess& engine = p.engine;
    const std::vector<std::string>& pv = p.pv;
    const std::string miss = missFor(pv);
    collectOutput(&engine, 0.2);
    size_t sent = engine.output.size();
    sendText(&engine, "time 2000\n" + miss + "\n");
    size_t after = sent;
    std::string second = nextEngineMove(&engine, &after);
    EXPECT_TRUE(isMoveLineText(second)) << engine.output.substr(sent);
    EXPECT_EQ(engine.output.find("illegal move", sent), std::string::npos);
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

// The game log marks a ponder search with the reply it expects, and says
// when the opponent played another move.
TEST(PonderThroughTheBinary, TheGameLogMarksPonderSearchesAndMisses) {
    const std::string dir = "ponderlog";
    mkdir(dir.c_str(), 0755);
    remove("ponderlog/varno0000.log");
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine, "", dir));
    sendText(&engine, std::string("setboard ") + MIDDLEGAME + "\nnobook\npost\nlog\ntime 2000\ngo\n");
    size_t from = 0;
    ASSERT_TRUE(isMoveLineText(nextEngineMove(&engine, &from))) << engine.output;
    std::vector<std::string> pv = lastVariation(engine.output, from);
    ASSERT_GE(pv.size(), 2u);
    const std::string miss = missFor(pv);
    collectOutput(&engine, 0.2);
    sendText(&engine, "time 2000\n" + miss + "\n");
    ASSERT_TRUE(isMoveLineText(nextEngineMove(&engine, &from))) << engine.output;
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);

    std::ifstream in("ponderlog/varno0000.log");
    std::stringstream read;
    read << in.rdbuf();
    const std::string log = read.str();
    std::smatch ponder, missed;
    ASSERT_TRUE(std::regex_search(log, ponder,
                                  std::regex("\nponder search on the expected reply ([^\n]+)\n\n       \\+---")))
        << log;
    ASSERT_TRUE(std::regex_search(log, missed, std::regex("\nponder miss: ([^ ]+) was played, not ([^\n]+)\n")))
        << log;
    EXPECT_EQ(missed[2], ponder[1]);
    EXPECT_NE(missed[1], ponder[1]);
    EXPECT_NE(missed[1].str().find(miss.substr(0, 1)), std::string::npos) << missed[1];
    remove("ponderlog/varno0000.log");
}

// Commands during pondering: the reply is taken back, no move comes, and the
// game goes on from the engine's move.
TEST(PonderThroughTheBinary, ForceNewSetboardAndQuitDuringPonderingLeaveNoTrace) {
    const std::vector<std::string> commands = {"force", "new", "setboard 4k3/8/8/8/8/8/8/4K2R w K -", "quit"};
    for (const std::string& command : commands) {
        EngineProcess engine;
        std::string first;
        size_t from = playFirstMove(&engine, &first);
        ASSERT_GT(from, 0u) << engine.output;
        ASSERT_TRUE(waitForPonderThinking(&engine, from)) << command << engine.output.substr(from);
        size_t sent = engine.output.size();
        sendText(&engine, command + "\nping 1\n");
        if (command == "quit") {
            EXPECT_EQ(finishEngine(&engine, 5), 0);
            EXPECT_EQ(engine.output.find("move", sent), std::string::npos);
            continue;
        }
        ASSERT_NE(waitForOutputFrom(&engine, "pong 1", sent, 5), std::string::npos) << command;
        collectOutput(&engine, 0.3);
        EXPECT_EQ(engine.output.find("\nmove ", sent), std::string::npos) << command;
        // The game stands as it was: after force, one undo takes back the
        // engine's move (37 moves on the board it searched); after new and
        // setboard the board is theirs.
        size_t checked = engine.output.size();
        sendText(&engine, command == "force" ? "undo\nperft 1\n" : "perft 1\n");
        const std::string count = command == "force" ? "perft 1: 37 nodes"
                                  : command == "new" ? "perft 1: 20 nodes"
                                                     : "perft 1: 15 nodes";
        EXPECT_NE(waitForOutputFrom(&engine, count, checked, 10), std::string::npos)
            << command << engine.output.substr(checked);
        sendText(&engine, "quit\n");
        EXPECT_EQ(finishEngine(&engine), 0);
    }
}

// undo and remove after the engine's and the opponent's moves, with and
// without pondering: the board is the start position again (perft 3 counts
// 8,902 positions there), and the game plays on.
TEST(TakebackThroughTheBinary, UndoAndRemoveThenPlayOn) {
    for (const char* ponder : {"easy", "hard"}) {
        EngineProcess engine;
        ASSERT_TRUE(startEngine(&engine));
        sendText(&engine, std::string("new\nnobook\n") + ponder + "\ntime 2000\ne2e4\n");
        size_t from = 0;
        ASSERT_TRUE(isMoveLineText(nextEngineMove(&engine, &from))) << engine.output;
        sendText(&engine, "remove\nperft 3\n");
        ASSERT_NE(waitForOutputFrom(&engine, "perft 3: 8902 nodes", from, 10), std::string::npos)
            << engine.output.substr(from);
        // Play on: the same move again is answered again.
        size_t again = engine.output.size();
        sendText(&engine, "time 2000\ne2e4\n");
        ASSERT_TRUE(isMoveLineText(nextEngineMove(&engine, &again))) << engine.output.substr(again);
        // In force mode, undo takes back the engine's move, then White's.
        size_t back = engine.output.size();
        sendText(&engine, "force\nundo\nundo\nperft 3\n");
        ASSERT_NE(waitForOutputFrom(&engine, "perft 3: 8902 nodes", back, 10), std::string::npos)
            << engine.output.substr(back);
        EXPECT_EQ(engine.output.find("Error", from), std::string::npos) << engine.output.substr(from);
        EXPECT_EQ(engine.output.find("illegal move"), std::string::npos) << engine.output;
        sendText(&engine, "quit\n");
        EXPECT_EQ(finishEngine(&engine), 0);
    }
}

// Waits for a thinking line at or after from whose variation starts with
// prefix; true when one came.
bool waitForVariation(EngineProcess* engine, const std::string& prefix, size_t from) {
    for (double waited = 0; waited < 10; waited += 0.05) {
        for (const Thinking& t : thinkingLines(engine->output.substr(from)))
            if (t.variation.rfind(prefix, 0) == 0) return true;
        collectOutput(engine, 0.05);
    }
    return false;
}

// In analyze mode the analysis goes on with the board after new, setboard,
// undo and remove: with White to move the variation starts with the move
// number, with Black to move with three dots.
TEST(AnalysisThroughTheBinary, FollowsNewSetboardUndoAndRemove) {
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine));
    sendText(&engine, "new\npost\nanalyze\n");
    ASSERT_TRUE(waitForOutput(&engine, "\nanalysis mode on \n\n"));
    struct Step {
        std::string line;
        std::string starts;   // the variation of the analysis that follows
    };
    const std::vector<Step> steps = {
        {"e2e4", "..."},
        {"e7e5", "2. "},
        {"undo", "..."},
        {"e7e5", "2. "},
        {"remove", "1. "},
        {"setboard 4k3/8/8/8/8/8/8/4K2R b K -", "..."},
        {"new", "1. "},
    };
    for (const Step& step : steps) {
        size_t from = engine.output.size();
        sendText(&engine, step.line + "\n");
        EXPECT_TRUE(waitForVariation(&engine, step.starts, from)) << step.line << engine.output.substr(from);
    }
    sendText(&engine, "exit\n");
    ASSERT_TRUE(waitForOutput(&engine, "\nanalysis mode off \n\n"));
    collectOutput(&engine, 0.2);
    EXPECT_EQ(engine.output.find("move "), std::string::npos);
    EXPECT_EQ(engine.output.find("Error"), std::string::npos);
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

}  // namespace
