// A game longer than the undo stack, end to end: the knights shuffle for
// 1,100 plies in force mode.  Every move that fits is taken silently; what
// the engine does beyond that (refusing moves with a message, or going on)
// is its choice, but it must keep answering, play only legal moves, and a
// new game afterwards must be played as usual.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "movegen/movegen.h"
#include "position/position.h"
#include "search/newgame.h"
#include "test_support.h"

namespace {

using namespace varno_test;
namespace fs = std::filesystem;

const char* const SHUFFLE[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
constexpr int PLIES = 1100;

// The legal moves, as the engine writes them ("+" dropped), of the four
// positions the shuffle passes through.
std::set<std::string> shuffleMoves() {
    std::set<std::string> out;
    setupFen(varno::START_FEN);
    varno::Position* pos = &varno::position;
    for (int ply = 0; ply < 4; ply++) {
        varno::Move list[varno::MAX_MOVES];
        varno::Move* end = varno::generateMoves(pos, list);
        for (varno::Move* m = list; m < end; ++m) {
            varno::makeMove(pos, *m);
            const bool legal = !varno::kingAttacked(pos, pos->sideToMove);
            varno::unmakeMove(pos);
            if (!legal) continue;
            std::string text = varno::moveLineText(pos, *m);
            while (!text.empty() && text.back() == '+') text.pop_back();
            out.insert(text);
        }
        varno::Move next;
        EXPECT_EQ(varno::textToMove(SHUFFLE[ply], &next, varno::rootMoves, varno::rootMovesEnd), 1);
        varno::makeMove(pos, next);
        pos->sideToMove = -pos->sideToMove;
        varno::refreshGamePosition();
    }
    return out;
}

// Reads until the output after offset holds something besides newlines, or
// the time-out passes; returns that part of the output.
std::string awaitText(EngineProcess* engine, size_t offset, double seconds) {
    for (int polls = 0; polls < seconds * 10; polls++) {
        if (engine->output.find_first_not_of('\n', offset) != std::string::npos) {
            waitForOutput(engine, "\nno such text\n", 0.2);   // the rest of the reply
            return engine->output.substr(offset);
        }
        waitForOutput(engine, "\nno such text\n", 0.1);
    }
    return engine->output.substr(offset);
}

TEST(LongGame, MovesBeyondTheUndoStackNeverBreakTheEngine) {
    const std::set<std::string> legal = shuffleMoves();
    const fs::path dir = fs::current_path() / "long_game";
    fs::remove_all(dir);
    fs::create_directories(dir);
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine, "", dir.string()));

    std::string input = "new\nforce\n";
    for (int ply = 0; ply < PLIES; ply++) input += std::string(SHUFFLE[ply % 4]) + "\n";
    sendText(&engine, input + "ping 1\n");
    if (!waitForOutput(&engine, "\npong 1\n", 60.0)) {
        const int status = finishEngine(&engine, 5.0);
        FAIL() << "no answer to ping after the moves; exit status " << status;
    }

    // Each move that fits prints only the interpreter's newline.
    const std::string forceReply = "\nforce mode on\n\n";
    const size_t movesStart = engine.output.find(forceReply) + forceReply.size();
    ASSERT_GT(movesStart, forceReply.size());
    EXPECT_EQ(engine.output.substr(movesStart, varno::MAX_GAME_PLIES),
              std::string(varno::MAX_GAME_PLIES, '\n'));

    // The engine's own move: a legal one, or a message that it plays none.
    size_t offset = engine.output.size();
    sendText(&engine, "go\n");
    const std::string reply = awaitText(&engine, offset, 60.0);
    ASSERT_NE(reply.find_first_not_of('\n'), std::string::npos) << "no answer to go";
    const size_t at = reply.find("\nmove ");
    if (at != std::string::npos) {
        std::string move = reply.substr(at + 6, reply.find('\n', at + 6) - at - 6);
        while (!move.empty() && move.back() == '+') move.pop_back();
        EXPECT_EQ(legal.count(move), 1u) << reply;
    }
    sendText(&engine, "ping 2\n");
    EXPECT_TRUE(waitForOutput(&engine, "\npong 2\n", 60.0));

    // A new game is played as usual: 1. f3 e5 2. g4, and the mate in one.
    offset = engine.output.size();
    sendText(&engine, "new\nforce\nf2f3\ne7e5\ng2g4\ngo\n");
    EXPECT_TRUE(waitForOutput(&engine, "\nmove d8h4", 60.0)) << engine.output.substr(offset);
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine, 60.0), 0) << engine.output.substr(offset);
}

}  // namespace
