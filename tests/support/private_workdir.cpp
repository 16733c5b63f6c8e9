// Every test process works in a scratch directory of its own.  The engine
// writes files into its working directory (eval.csv at every root refresh,
// game logs, books), and ctest runs the cases of one executable side by side
// in parallel; a shared directory would let one case read another's file.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string scratchDirectory;

void removeScratch() {
    std::error_code ignored;
    if (!scratchDirectory.empty()) std::filesystem::remove_all(scratchDirectory, ignored);
}

struct PrivateWorkdir {
    PrivateWorkdir() {
        char name[] = "run-XXXXXX";
        if (!mkdtemp(name)) return;
        std::error_code ec;
        std::filesystem::path dir = std::filesystem::absolute(name, ec);
        if (ec || chdir(name) != 0) return;
        scratchDirectory = dir.string();
        std::atexit(removeScratch);
    }
};

PrivateWorkdir privateWorkdir;

}  // namespace
