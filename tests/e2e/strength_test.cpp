// The strength level in xboard mode, end to end: the "option" command and
// its replies, the values "protover" then offers, and searches at a level.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "front/strength.h"


#include "test_support.h"

using namespace varno_test;

namespace {

const std::string START = std::string(BANNER) + "\n";
// Black to move in a middlegame far from any book line.
const char* const MIDDLEGAME = "r1bq1rk1/pp4bp/2np4/2p1p1p1/P1N1P3/1P1P1NP1/1BP1QPKP/1R3R2 b - -";

struct OptionCase {
    const char* name;
    std::string input;
    std::string reply;   // after the start-up output
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

const OptionCase OPTION_CASES[] = {
    {"SetsAreSilent", "option Elo=1500\noption Limit Strength=1\noption Limit Strength=0\n", "\n\n\n"},
    {"BadValues", "option Elo=1099\noption Elo=1901\noption Elo=15x0\noption Elo=\noption Limit Strength=2\n",
     "\n\nError (bad value): option Elo=1099\n"
     "\n\nError (bad value): option Elo=1901\n"
     "\n\nError (bad value): option Elo=15x0\n"
     "\n\nError (bad value): option Elo=\n"
     "\n\nError (bad value): option Limit Strength=2\n"},
    {"UnknownNames", "option elo=1500\noption Limit=1\noption Hash=64\n",
     "\n\nError (unknown option): option elo=1500\n"
     "\n\nError (unknown option): option Limit=1\n"
     "\n\nError (unknown option): option Hash=64\n"},
    // Runs of blanks separate words, as everywhere in a line.
    {"BlanksInTheName", "option Limit  Strength=1\n", "\n"},
    {"NoValue", "option Elo\noption\n",
     "\n\nError (option needs NAME=VALUE): option Elo\n\n\nError (option needs NAME=VALUE): option \n"},
    // "protover" offers the values in force.
    {"ProtoverShowsTheValues",
     "option Elo=1234\noption Limit Strength=1\noption Elo=5\noption Move Overhead=250\n"
     "option Move Overhead=5001\noption Move Overhead=-1\nprotover 2\n",
     "\n\n\n\nError (bad value): option Elo=5\n\n\n"
     "\nError (bad value): option Move Overhead=5001\n\n"
     "\nError (bad value): option Move Overhead=-1\n\n"
     "feature ping=1\nfeature setboard=1\nfeature playother=0\nfeature time=1\nfeature draw=0\n"
     "feature sigint=0\nfeature sigterm=0\nfeature reuse=0\nfeature analyze=1\nfeature colors=1\n"
     "feature ics=0\nfeature myname=\"Varno 0.5.1 RW by Quennick [04-04-10]\"\n"
     "feature variants=\"normal,fischerandom\"\nfeature name=1\nfeature nps=1\n"
     "feature smp=1\nfeature memory=1\n"
     "feature option=\"Limit Strength -check 1\"\nfeature option=\"Elo -spin 1234 1100 1900\"\n"
     "feature option=\"Move Overhead -spin 250 0 5000\"\n"
     "feature option=\"Polyglot Book -file \"\nfeature done=1\n\n"},
};

class XboardOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(XboardOptions, ReplyExactly) {
    int status = -1;
    EXPECT_EQ(runEngine(GetParam().input, "", &status), START + GetParam().reply);
    EXPECT_EQ(status, 0);
}

INSTANTIATE_TEST_SUITE_P(Strength, XboardOptions, ::testing::ValuesIn(OPTION_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The node count of the last thinking line before the move.
long long lastThinkingNodes(const std::string& output) {
    static const std::regex thinking(" *\\d+ +-?\\d+ +\\d+ +(\\d+) .*");
    long long nodes = -1;
    size_t from = 0;
    for (size_t at; (at = output.find('\n', from)) != std::string::npos; from = at + 1) {
        std::smatch m;
        std::string line = output.substr(from, at - from);
        if (std::regex_match(line, m, thinking)) nodes = std::stoll(m[1]);
    }
    return nodes;
}

// The lowest level plays its move after a few thousand nodes on the normal
// clock of five minutes (full strength searches millions); analysis at the
// same level is at full strength.
TEST(StrengthLevel, XboardGameSearchesStopAtTheBudget) {
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine));
    sendText(&engine, std::string("option Limit Strength=1\noption Elo=1100\npost\nsetboard ") + MIDDLEGAME +
                          "\ngo\n");
    ASSERT_TRUE(waitForOutput(&engine, "\nmove ", 10)) << engine.output;
    collectOutput(&engine, 0.2);
    const long long nodes = lastThinkingNodes(engine.output);
    EXPECT_GE(nodes, 3223) << engine.output;
    EXPECT_LT(nodes, 3223 + 3000) << engine.output;

    size_t from = engine.output.size();
    sendText(&engine, std::string("force\nsetboard ") + MIDDLEGAME + "\nanalyze\n");
    ASSERT_NE(waitForOutputFrom(&engine, "\n 6 ", from, 20), std::string::npos) << engine.output;
    sendText(&engine, "exit\nquit\n");
    EXPECT_EQ(finishEngine(&engine), 0);
}

}  // namespace
