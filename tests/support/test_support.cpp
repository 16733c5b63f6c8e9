/*
 * Gives unit tests their in-process engine setup and end-to-end tests a child engine process
 * joined by two pipes. A test starts the engine, sends text, waits for output and then finishes
 * it. Everything read is appended to one output string which the waiting functions search but
 * never consume, so offsets into it stay valid until the next start clears it. All reading goes
 * through readSome, and the callers keep the deadlines.
 */
#include "test_support.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "eval/eval.h"
#include "front/engine_main.h"
#include "position/position.h"
#include "search/newgame.h"

namespace varno_test {

const char* const BANNER =
    "\nVarno 0.5.1 RW by Quennick [08-11-06]\n"
    "Windows/Linux build  - Dravolt [04-04-10]\n"
    "\n"
    "This program only works in a Xboard compatible\n"
    "chess gui. Enter 'help' to show command line options\n"
    "or 'quit' | 'exit' to terminate.\n\n";

void initEngineOnce() {
    // Tests sharing a process build the tables once; every later call returns here.
    static bool done = false;
    if (done) return;
    done = true;
    varno::initEvalTables();
    varno::initKeys();
    varno::sizeStartupTables();
}

void setupFen(const char* fen) {
    initEngineOnce();
    // Unit tests may need positions a game cannot reach (the side to move
    // able to take the king): parse and refresh without the game's refusals
    // beyond those of the parser, falling back to a new game as it does.
    if (varno::setupFromFen(fen) == varno::SETUP_OK)
        varno::refreshGamePosition();
    else
        varno::setupStartPosition();
}

// Splits at spaces only: a run of spaces yields no empty word, and quotes have no special meaning.
static std::vector<std::string> splitArgs(const std::string& args) {
    std::vector<std::string> out;
    std::string word;
    for (char c : args) {
        if (c == ' ') {
            if (!word.empty()) out.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) out.push_back(word);
    return out;
}

bool startEngine(EngineProcess* engine, const std::string& args, const std::string& dir) {
    return startEngineBinary(engine, VARNO_BINARY, dir, args);
}

bool startEngineBinary(EngineProcess* engine, const std::string& binary, const std::string& dir,
                       const std::string& args) {
    // Writing to an engine that has exited then fails with an error, which ends sendText, instead
    // of killing the test process.
    signal(SIGPIPE, SIG_IGN);
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return false;
    std::vector<std::string> words = splitArgs(args);
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // The engine dies with the test process, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died before prctl took effect, in which case no signal would come; a
        // changed parent id reveals that.
        if (getppid() != parent) _exit(127);
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        // The child must not keep in[1], or it would never see end of file on its own standard
        // input.
        close(in[0]); close(in[1]); close(out[0]); close(out[1]);
        // This comes before execv, so a relative binary path is resolved from dir.
        if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
        // Zero means no limit. It is set in the child, so the test process keeps its own.
        if (engine->addressSpaceLimit != 0) {
            const rlimit limit{engine->addressSpaceLimit, engine->addressSpaceLimit};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(binary.c_str()));
        for (auto& w : words) argv.push_back(const_cast<char*>(w.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        // Reached only when execv fails; finishEngine then reports 127.
        _exit(127);
    }
    // Without closing out[1] here, the parent's own copy would keep readSome from ever seeing end
    // of file.
    close(in[0]);
    close(out[1]);
    engine->pid = pid;
    engine->toEngine = in[1];
    engine->fromEngine = out[0];
    engine->output.clear();
    return true;
}

// A pipe may take only part of the text, so the loop goes on from what was written. An interrupted
// write is repeated; any other failure drops the rest without a report.
void sendText(EngineProcess* engine, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(engine->toEngine, text.data() + done, text.size() - done);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            return;
        }
        done += static_cast<size_t>(n);
    }
}

// Reads what is available within the remaining time; false at end of file.
static bool readSome(EngineProcess* engine, int timeoutMs) {
    pollfd p{engine->fromEngine, POLLIN, 0};
    int r = poll(&p, 1, timeoutMs);
    // A timeout or an interrupted poll also returns true: it means "not at the end", not
    // "something was read".
    if (r <= 0) return true;
    char buf[65536];
    ssize_t n = read(engine->fromEngine, buf, sizeof buf);
    if (n <= 0) return false;
    engine->output.append(buf, static_cast<size_t>(n));
    return true;
}

// Searches the whole output, so text that arrived before the call satisfies it at once. To wait
// for a further occurrence, use waitForOutputFrom with an offset past the last one.
bool waitForOutput(EngineProcess* engine, const std::string& needle, double timeoutSeconds) {
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(static_cast<long>(timeoutSeconds * 1000));
    while (engine->output.find(needle) == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        if (!readSome(engine, static_cast<int>(left))) {
            return engine->output.find(needle) != std::string::npos;
        }
    }
    return true;
}

size_t waitForOutputFrom(EngineProcess* engine, const std::string& needle, size_t from,
                         double timeoutSeconds) {
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(static_cast<long>(timeoutSeconds * 1000));
    for (;;) {
        // The result is an offset from the start of output, not from the parameter from.
        size_t at = engine->output.size() >= from ? engine->output.find(needle, from)
                                                  : std::string::npos;
        if (at != std::string::npos) return at;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return std::string::npos;
        if (!readSome(engine, static_cast<int>(left))) {
            return engine->output.size() >= from ? engine->output.find(needle, from)
                                                 : std::string::npos;
        }
    }
}

bool waitUntil(EngineProcess* engine, const std::function<bool(const std::string&)>& done,
               double timeoutSeconds) {
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(static_cast<long>(timeoutSeconds * 1000));
    while (!done(engine->output)) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        // At end of file nothing more can arrive, so the last answer of done is final.
        if (!readSome(engine, static_cast<int>(left))) return done(engine->output);
    }
    return true;
}

// Reads for the full time whatever arrives, and stops early only at end of file.
void collectOutput(EngineProcess* engine, double seconds) {
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return;
        if (!readSome(engine, static_cast<int>(left))) return;
    }
}

int finishEngine(EngineProcess* engine, double timeoutSeconds) {
    // Closing the pipe gives the engine end of file on its input, so no more text can be sent
    // after this.
    if (engine->toEngine >= 0) close(engine->toEngine);
    engine->toEngine = -1;
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(static_cast<long>(timeoutSeconds * 1000));
    int status = 0;
    while (true) {
        // Output is drained while waiting, because an engine blocked on a full pipe could not
        // exit.
        readSome(engine, 20);
        pid_t r = waitpid(engine->pid, &status, WNOHANG);
        if (r == engine->pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(engine->pid, SIGKILL);
            // The killed child is still reaped, so it leaves no zombie; -1 tells the caller of the
            // timeout.
            waitpid(engine->pid, &status, 0);
            engine->pid = -1;
            close(engine->fromEngine);
            engine->fromEngine = -1;
            return -1;
        }
    }
    engine->pid = -1;
    // What the engine wrote just before exiting may still be in the pipe. The poll ends the loop
    // when nothing is ready, since readSome returns true in that case too.
    while (readSome(engine, 0)) {
        pollfd p{engine->fromEngine, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) break;
    }
    close(engine->fromEngine);
    engine->fromEngine = -1;
    // A death by signal is reported as in a shell: SIGKILL, 9, gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

EngineProcess::~EngineProcess() {
    if (toEngine >= 0) close(toEngine);
    // finishEngine leaves -1 in what it has released, so only the remainder is cleaned up here.
    // The test also matters because kill with -1 would signal every process it may reach.
    if (pid > 0) {
        kill(pid, SIGKILL);
        int status;
        waitpid(pid, &status, 0);
    }
    if (fromEngine >= 0) close(fromEngine);
}

// If the start fails the result is empty and *status is left untouched; after a timeout *status is
// -1 and the output read so far is returned.
std::string runEngine(const std::string& input, const std::string& args, int* status,
                      const std::string& dir, double timeoutSeconds) {
    EngineProcess engine;
    if (!startEngine(&engine, args, dir)) return "";
    sendText(&engine, input);
    int s = finishEngine(&engine, timeoutSeconds);
    if (status) *status = s;
    return engine.output;
}

}  // namespace varno_test
