// The interpreter's replies, byte for byte, from the real binary.  Every run
// starts with the banner and the newline of the (empty) command line; every
// line then starts with the interpreter's own newline.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "test_support.h"

using varno_test::BANNER;
using varno_test::runEngine;

namespace {

// Holds for runs with an empty command line only, since the last newline is that line's own. Tests
// that pass arguments start from BANNER instead and count the newline as part of the reply.
const std::string START = std::string(BANNER) + "\n";

// Expected whether protover comes on its own line or behind xboard. The two cases differ by one
// newline, the one that the second input line adds.
const char* const FEATURES = varno_test::FEATURE_LIST;

const char* const HELP =
    "\n"
    "new                 reset board to start position, set computer to black\n"
    "variant fischerandom play Chess960 until new or variant normal; setboard\n"
    "                    and test take X-FEN or Shredder-FEN castling (KQkq, HAha)\n"
    "undo                take back one half move\n"
    "remove              take back one move of each side\n"
    "perft <depth>       count the move sequences of <depth> plies, with time and rate\n"
    "divide <depth>      as perft, with the count after each legal move first\n"
    "eval                the position's evaluation: tables, positional, total\n"
    "uci                 as the first command: speak UCI for the rest of the run\n"
    "setboard <position> set board to a specific position, set computer to black\n"
    "                    position must be given in fen notation\n"
    "stat                printf some more or less useful statistics in html format\n"
    "log                 log the game in a file varno000.log\n"
    "nolog               disable logging\n"
    "test <match>        load the position from a file testsuite.epd, where\n"
    "                    the id or c0 tag contains <match>\n"
    "book                use opening book\n"
    "nobook              don't use opening book\n"
    "polybook <file>     play from a Polyglot book first; without <file>: none\n"
    "quit                end program\n"
    "hash <float>        set main transposition table to <float> MBytes\n"
    "hashp <float>       set pawn position cache to <float> MByte\n"
    "hasha <float>       set piece position cache to <float> MByte\n"
    "memory <n>          <n> MBytes for all hash tables together\n"
    "cores <n>           search with <n> threads\n"
    "level <moves> <time> <increment> set time control to <moves> moves in <time>,\n"
    "                    with additional <increment> seconds per move. time in\n"
    "                    seconds or in minutes:seconds\n"
    "nps <rate>          count the time of a search in nodes, <rate> nodes a\n"
    "                    second; nps 0 goes back to the clock\n"
    "easy                don't use the opponent thinking time\n"
    "hard                use it\n"
    "post                printf main variations during search\n"
    "nopost              dont't do so\n"
    "analyze             analyze position, don't move\n"
    "move/go             set computer on turn and begin thinking\n"
    "bench               do a short benchmark\n\n";

// One run of the engine. The table fills the fields by position, so their order matters.
struct ReplyCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters and digits, as GoogleTest asks.
    const char* name;
    // One or more lines, run in order in the same process, so later lines see the state that
    // earlier ones left.
    std::string input;
    std::string reply;   // everything after the start-up output
};

// Together with "ping " this makes 5 + 249 = 254 bytes, just the first piece of an overlong line.
// Another length would move the place where the line is split and change both replies.
const std::string LONG_PING_ARGUMENT(249, 'a');
// Comes back whole as one unknown word, which shows that the second piece is read as a line of its
// own and not as more of the ping argument.
const std::string LONG_REST(46, 'a');

const ReplyCase REPLY_CASES[] = {
    {"EmptyLine", "\n", "\n"},
    {"XboardThenProtover", "xboard\nprotover 2\n",
     "\n\nfeature done=0\n\n" + std::string("\n") + FEATURES},
    {"XboardProtoverOneLine", "xboard protover 2\n", "\n\nfeature done=0\n\n" + std::string(FEATURES)},
    {"AcceptedRejected", "accepted ping\nrejected sigint\n", "\n\n"},
    {"VariantNormalAndOther", "variant normal\nvariant suicide\n",
     "\n\nError: (unsupported variant)\n\n"},
    {"Ping", "ping 7\n", "\n\npong 7\n"},
    {"PingWithoutArgument", "ping\n", "\n"},
    {"Hash64", "hash 64\n", "\n\nmain hashtable set to 48 MBytes, 4096 k Entrys\n\n"},
    {"HashFraction", "hash 0.75\n", "\n\nmain hashtable set to 0 MBytes, 64 k Entrys\n\n"},
    {"HashUsage", "hash\nhash abc\nhash 0\nhash -3\n",
     "\n\nusage: hash <hashsize in MByte>\n\n"
     "\n\nusage: hash <hashsize in MByte>\n\n"
     "\n\nusage: hash <hashsize in MByte>\n\n"
     "\n\nusage: hash <hashsize in MByte>\n\n"},
    {"HashpAndHasha", "hashp 8\nhasha 8\nhashp\nhasha x\n",
     "\n\npawn hashtable set to 6 MBytes, 512 k Entrys\n\n"
     "\n\npiece hashtables set to 8 MBytes, 1024 k Entrys each\n\n"
     "\n\nusage: hashp <hashsize in MByte>\n\n"
     "\n\nusage: hasha <hashsize in MByte>\n\n"},
    // Words that are no command and do not read as moves (no castling form,
    // no square at the end): the help text's "stat" and "move" too.
    {"WordsThatAreNoMoves", "stat\nmove\n",
     "\n\nError (unknown command): stat\n\n\nError (unknown command): move\n"},
    // Nothing goes back past the set-up; a refused takeback changes nothing.
    {"TakebackAtTheStart", "undo\nremove\nnew\nundo\n",
     "\n\nError (no move to take back): undo\n\n\nError (no move to take back): remove\n\n"
     "\n\nError (no move to take back): undo\n"},
    {"TakebackPastTheSetUp", "new\nforce\ne2e4\nremove\nundo\nundo\ne2e4\n",
     "\n\n\nforce mode on\n\n\n\n\nError (no move to take back): remove\n\n"
     "\n\nError (no move to take back): undo\n\n"},
    // A word refused ends its line, of any length; a line of commands runs
    // word after word as before.
    {"UnknownWordEndsItsLine", "zzzzzzz ping 3\nzz ping 4\nxboard ping 5\n",
     "\n\nError (unknown command): zzzzzzz\n\n\nError (unknown command): zz\n"
     "\n\nfeature done=0\n\n\npong 5\n"},
    // What GUIs send that is no command: Scid's "ponder off", DreamChess's
    // "depth 1".  A refused word ends its line, so "foo e2e4" plays no move,
    // nor does a move after an illegal one; moves that are played go on
    // with the line, of any length of text ("Ng1-f3+?!").
    {"ScidPonderOff", "ponder off\n", "\n\nError (unknown command): ponder\n"},
    {"DreamChessStart", "xboard\nnew\nrandom\nsd 1\ndepth 1\n",
     "\n\nfeature done=0\n\n\n\n\n\ndepth set to 1\n\n\n\nError (unknown command): depth\n"},
    {"UnknownWordBeforeAMove", "force\nfoo e2e4\ne7e5\n",
     "\n\nforce mode on\n\n\n\nError (unknown command): foo\n\n\nillegal move: e7e5\n"},
    {"IllegalMoveBeforeAMove", "force\ne2e5 e2e4\ne7e5\n",
     "\n\nforce mode on\n\n\n\nillegal move: e2e5\n\n\nillegal move: e7e5\n"},
    {"MovesAndAWordOnALine", "force\ne2e4 e7e5 ponder\ne7e5\n",
     "\n\nforce mode on\n\n\n\nError (unknown command): ponder\n\n\nillegal move: e7e5\n"},
    {"LongMoveText", "force\nNg1-f3+?!\nNf3\n", "\n\nforce mode on\n\n\n\n\nillegal move: Nf3\n"},
    {"LeadingDashes", "--ping 5\n", "\n\npong 5\n"},
    {"SwitchReplies", "easy\nhard\npost\nnopost\nbook\nnobook\nlog\nnolog\n",
     "\n\nponder off\n\n\n\nponder on\n\n\n\npost on\n\n\n\npost off\n\n"
     "\n\nusing opening book\n\n\n\nnot using opening book\n\n"
     "\n\nlogging printf on\n\n\n\nlogging printf off\n\n"},
    {"Depth", "sd 5\nsd\n", "\n\ndepth set to 5\n\n\n"},
    {"Name", "name Fairy-Max\n", "\n\nopponent's name is Fairy-Max\n\n"},
    {"Debug", "debug\ndebug x\ndebug 3\n",
     "\n\ndebug takes one parameter\n\n\n\ndebug: wrong parameter\n\n\n"},
    {"SilentCommands", "otim 100\ntime 100\nst 1\nresult 1-0\nrandom computer . new\n", "\n\n\n\n\n"},
    {"StWithAFraction", "st 0.5\nst 0\nst x\n", "\n\n\n"},
    {"NodeRate", "nps 1000\nnps 0\nnps\nnps x\nnps -5\n",
     "\n\n\n\nusage: nps <nodes per second>\n\n"
     "\n\nusage: nps <nodes per second>\n\n"
     "\n\nusage: nps <nodes per second>\n\n"},
    // Protocol commands the engine does not use are no moves: each is
    // ignored with its arguments (the rest of its line), "hint" and "bk"
    // answer nothing while the engine knows no reply to suggest.
    {"UnusedProtocolCommands",
     "rating 2000 1800\nhint\nbk\ndraw\nics freechess.org\npause\nresume\n"
     "egtpath syzygy /tb\nexclude e2e4\ninclude all\nsetscore 35 12\nlift e2\nput e4\n"
     "hover e4\nrating 2000 1800 ping 1\n",
     std::string(15, '\n')},
    // The protocol expects no answer to "cores" and "memory"; what they
    // cannot read gets a usage line.
    {"CoresAndMemory",
     "cores 4\ncores 300\nmemory 64\nmemory 0.5\ncores\ncores 0\ncores -2\ncores x\n"
     "memory\nmemory 0\nmemory -5\nmemory x\n",
     "\n\n\n\n"
     "\n\nusage: cores <threads>\n\n\n\nusage: cores <threads>\n\n"
     "\n\nusage: cores <threads>\n\n\n\nusage: cores <threads>\n\n"
     "\n\nusage: memory <MBytes for all tables together>\n\n"
     "\n\nusage: memory <MBytes for all tables together>\n\n"
     "\n\nusage: memory <MBytes for all tables together>\n\n"
     "\n\nusage: memory <MBytes for all tables together>\n\n"},
    // A number with anything after it is no number: "cores", "nps" and
    // "debug" answer with their usage line, "sd" and "time" (which have
    // none) do nothing, as for any other text they cannot read.
    {"NumbersAreWholeWords", "cores 4x\ncores 1.5\nnps 1000x\ndebug 3x\nsd 4x\ntime 100x\nsd 5\n",
     "\n\nusage: cores <threads>\n\n\n\nusage: cores <threads>\n\n"
     "\n\nusage: nps <nodes per second>\n\n"
     "\n\ndebug: wrong parameter\n\n\n\n\n\ndepth set to 5\n\n"},
    {"LevelAndTime", "level 40 5 0\ntime 30000\ntime 5000\nlevel 40 5\n",
     "\n\n\n\n\nusage: level <moves> <time> <increment>\n\n"},
    {"SetboardUsage", "setboard\n", "\n\nusage: setboard <fen-board-position>\n\n"},
    {"SetboardIllegal", "setboard 8/8/8/8/8/8/8/8 w - -\n", "\ntellusererror Illegal position\n"},
    {"TestWithoutArgument", "test\n", "\n\ntest takes one parameter\n\n"},
    {"TestWithoutSuiteFile", "test A1\n", "\nfile testsuite.epd not found\n"},
    {"PerftUsage", "perft\nperft x\nperft 0\ndivide\ndivide -1\n",
     "\n\nusage: perft <depth>\n\n\n\nusage: perft <depth>\n\n\n\nusage: perft <depth>\n\n"
     "\n\nusage: divide <depth>\n\n\n\nusage: divide <depth>\n\n"},
    {"Help", "help\nh\n", "\n" + std::string(HELP) + "\n" + HELP},
    // 254 bytes form the first line; the other 46 and the newline the next.
    {"LongLineRunsInPieces", "ping " + LONG_PING_ARGUMENT + LONG_REST + "\n",
     "\n\npong " + LONG_PING_ARGUMENT + "\n" + "\n\nError (unknown command): " + LONG_REST + "\n"},
    {"ExitOutsideAnalysisQuits", "ping 1\nexit\nping 2\n", "\n\npong 1\n\n"},
    {"Quit", "quit\nping 2\n", "\n"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReplyCase. A failed case is then shown by its name instead of a dump of its fields.
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class Replies : public ::testing::TestWithParam<ReplyCase> {};

// Each case gets a fresh process, so no setting such as force mode or a hash size carries over to
// the next one.
TEST_P(Replies, MatchExactly) {
    // Starts at a value that the check below rejects, so a status that was never filled in cannot
    // pass as a clean exit.
    int status = -1;
    std::string output = runEngine(GetParam().input, "", &status);
    EXPECT_EQ(output, START + GetParam().reply);
    // Most inputs have no quit, so this also checks that the end of the input ends the program
    // normally.
    EXPECT_EQ(status, 0);
}

// The last argument names each test after its case, as in Interpreter/Replies.MatchExactly/Ping;
// without it the tests would carry index numbers that shift when a case is inserted.
INSTANTIATE_TEST_SUITE_P(Interpreter, Replies, ::testing::ValuesIn(REPLY_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// With no input at all, the one newline after the banner can come only from the empty command
// line, which is run like any other line.
TEST(StartUp, BannerAndOneNewlineWithoutArguments) {
    int status = -1;
    EXPECT_EQ(runEngine("", "", &status), START);
    EXPECT_EQ(status, 0);
}

TEST(StartUp, CommandLineRunsAsOneLine) {
    // The first newline after the banner is the command line's own and the second opens the reply,
    // so START would count one too many if put before the same reply text.
    EXPECT_EQ(runEngine("", "xboard protover 2"),
              std::string(BANNER) + "\n\nfeature done=0\n\n" + FEATURES);
    // Dashes are dropped in front of the command word but kept in its argument: "-ping" runs as
    // ping, while "--7" comes back unchanged.
    EXPECT_EQ(runEngine("", "-ping --7"), std::string(BANNER) + "\n\npong --7\n");
}

// The second go arrives when normal mode is already on and must add nothing but its line's
// newline.
TEST(Input, TwoGoCommandsAnnounceNormalModeOnce) {
    // A middlegame position far from any book; force ends the search.
    std::string output = runEngine(
        "setboard r1bq1rk1/pp4bp/2np4/2p1p1p1/P1N1P3/1P1P1NP1/1BP1QPKP/1R3R2 b - -\n"
        "go\ngo\nforce\n");
    // The pieces follow the input: setboard's newline, the first go with its announcement, the
    // second go's bare newline, then force. As the whole output is compared, a move or a thinking
    // line printed before force takes effect would fail the test.
    EXPECT_EQ(output, START + "\n" + "\n\nnormal mode on\n\n" + "\n" + "\n\nforce mode on\n\n");
}

TEST(Input, LastLineWithoutNewlineRunsAtEndOfInput) {
    // The reply is the same as for a line that ends in a newline, so the leftover bytes must be
    // run, and run once, before the engine exits.
    EXPECT_EQ(runEngine("ping 9"), START + "\n\npong 9\n");
}

// "memory" with more than the machine has takes what it has, and says so;
// the tables then get what can be had (here under a limit of 1 GB of
// address space, so that the test takes no gigabytes), and the engine
// answers at once.  The sanitizers cannot run under such a limit.
TEST(Input, MemoryBeyondTheMachineIsCappedAndSaid) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
#endif
    const unsigned long long machine =
        static_cast<unsigned long long>(sysconf(_SC_PAGESIZE)) * static_cast<unsigned long long>(sysconf(_SC_PHYS_PAGES));
    const std::string capped = "\nmemory capped at " + std::to_string(machine >> 20) + " MBytes, what the machine has\n\n";
    varno_test::EngineProcess engine;
    engine.addressSpaceLimit = 1ull << 30;
    ASSERT_TRUE(varno_test::startEngine(&engine));
    varno_test::sendText(&engine, "xboard\nping 0\n");
    ASSERT_TRUE(varno_test::waitForOutput(&engine, "pong 0\n"));
    for (const char* asked : {"1000000", "1e308"}) {
        const size_t from = engine.output.size();
        varno_test::sendText(&engine, std::string("memory ") + asked + "\nping 1\n");
        ASSERT_NE(varno_test::waitForOutputFrom(&engine, "pong 1\n", from, 20), std::string::npos) << asked;
        EXPECT_EQ(engine.output.substr(from), "\n" + capped + "\n\npong 1\n") << asked;
    }
    const size_t from = engine.output.size();
    varno_test::sendText(&engine, "memory 64\nping 2\n");
    ASSERT_NE(varno_test::waitForOutputFrom(&engine, "pong 2\n", from, 20), std::string::npos);
    EXPECT_EQ(engine.output.substr(from), "\n\n\npong 2\n");
    EXPECT_EQ(varno_test::finishEngine(&engine), 0);
}

}  // namespace
