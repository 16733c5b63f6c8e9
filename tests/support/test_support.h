// Shared helpers for Varno's tests.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

namespace varno_test {

// Builds the engine's global tables once per test process (keys, evaluation
// tables, hash tables), as start-up does.
void initEngineOnce();

// Sets up a FEN text as the game position, with the same set-up and refresh
// the engine's commands use.
void setupFen(const char* fen);

// A running varno binary with pipes to its standard input and output.  The
// engine ends with its test: a test that stops before finishEngine (a failed
// assertion) kills it when the record goes out of scope, and the engine is
// killed when the test process dies (ctest's time-out).
struct EngineProcess {
    pid_t pid = -1;
    int toEngine = -1;
    int fromEngine = -1;
    std::string output;       // everything read so far
    // When not 0, the engine runs under this limit of its address space in
    // bytes (RLIMIT_AS, set in the child before it starts the engine).
    unsigned long long addressSpaceLimit = 0;
    EngineProcess() = default;
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;
    ~EngineProcess();
};

// Starts the engine in the current directory (or dir, when given) with the
// extra arguments.
bool startEngine(EngineProcess* engine, const std::string& args = "",
                 const std::string& dir = "");
// The same with another binary (a copy of the engine elsewhere).
bool startEngineBinary(EngineProcess* engine, const std::string& binary, const std::string& dir,
                       const std::string& args = "");
// Writes text as it stands (add "\n" yourself).
void sendText(EngineProcess* engine, const std::string& text);
// Reads until the output holds needle or the timeout (seconds) passes;
// true when found.
bool waitForOutput(EngineProcess* engine, const std::string& needle, double timeoutSeconds = 10.0);
// Like waitForOutput, but finds needle at or after offset from; returns its
// offset, or std::string::npos after the timeout.
size_t waitForOutputFrom(EngineProcess* engine, const std::string& needle, size_t from,
                         double timeoutSeconds = 10.0);
// Reads until done(output) holds or the timeout (seconds) passes; true when
// it holds.  For what a test can only recognise by looking at the whole
// output (a thinking line of the ponder search, an exact reply).
bool waitUntil(EngineProcess* engine, const std::function<bool(const std::string&)>& done,
               double timeoutSeconds = 30.0);
// Reads whatever arrives within the given time (to check that nothing does).
void collectOutput(EngineProcess* engine, double seconds);
// Closes standard input and waits for the process; returns its exit status
// (or -1 if it had to be killed after the timeout).
int finishEngine(EngineProcess* engine, double timeoutSeconds = 10.0);
// Runs the engine with the given input, closes its input and returns all
// output; exit status into *status when given.
std::string runEngine(const std::string& input, const std::string& args = "",
                      int* status = nullptr, const std::string& dir = "",
                      double timeoutSeconds = 30.0);

// The banner printed at every start.
extern const char* const BANNER;
// The reply to "protover 2": the feature list, in its order.
inline const char* const FEATURE_LIST =
    "feature ping=1\n"
    "feature setboard=1\n"
    "feature playother=0\n"
    "feature time=1\n"
    "feature draw=0\n"
    "feature sigint=0\n"
    "feature sigterm=0\n"
    "feature reuse=0\n"
    "feature analyze=1\n"
    "feature colors=1\n"
    "feature ics=0\n"
    "feature myname=\"Varno 0.5.1 RW by Quennick [04-04-10]\"\n"
    "feature variants=\"normal,fischerandom\"\n"
    "feature name=1\n"
    "feature nps=1\n"
    "feature smp=1\n"
    "feature memory=1\n"
    "feature option=\"Limit Strength -check 0\"\n"
    "feature option=\"Elo -spin 1900 1100 1900\"\n"
    "feature option=\"Move Overhead -spin 10 0 5000\"\n"
    "feature option=\"Polyglot Book -file \"\n"
    "feature done=1\n\n";

}  // namespace varno_test
