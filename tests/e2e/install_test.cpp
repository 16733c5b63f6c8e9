// The installed engine and its book: "cmake --install" puts the engine, the
// book builder and the shipped book into a prefix, and an engine there
// finds that book from any working directory, while "openings.bin" in the
// working directory still comes first.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "book/book_file.h"
#include "position/position.h"
#include "search/newgame.h"
#include "test_support.h"

namespace {

using namespace varno_test;
namespace fs = std::filesystem;

fs::path freshDir(const std::string& name) {
    fs::path dir = fs::current_path() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The book file of one position: the one the move (coordinate notation)
// leads to from the start position.
std::string bookAfter(const char* move) {
    setupFen(varno::START_FEN);
    varno::Move m;
    EXPECT_EQ(varno::textToMove(move, &m, varno::rootMoves, varno::rootMovesEnd), 1) << move;
    varno::makeMove(&varno::position, m);
    varno::BookEntry entry = varno::makeBookEntry(varno::bookKey(&varno::position, 1), 0.5f);
    varno::unmakeMove(&varno::position);
    return std::string(reinterpret_cast<const char*>(&entry), sizeof entry);
}

void writeFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// Runs a program with its arguments (no shell), its output to a file;
// returns its exit status.
int runProgram(const std::vector<std::string>& argv, const fs::path& outputFile) {
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        FILE* out = fopen(outputFile.c_str(), "w");
        if (out != nullptr) {
            dup2(fileno(out), 1);
            dup2(fileno(out), 2);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What an engine started in dir plays as White from the start position:
// the move, and whether any thinking line came before it (a search; a book
// move comes without).
struct FirstMove {
    std::string move;
    bool searched;
};

FirstMove firstMove(const std::string& binary, const fs::path& dir) {
    const std::string input = "new\npost\nsd 2\ngo\n";
    EngineProcess engine;
    if (!startEngineBinary(&engine, binary, dir.string())) return {"[not started]", false};
    sendText(&engine, input);
    FirstMove result{"", false};
    size_t at = waitForOutputFrom(&engine, "\nmove ", 0, 20);
    size_t end = at == std::string::npos ? at : waitForOutputFrom(&engine, "\n\n", at + 6, 5);
    if (end != std::string::npos) {
        result.move = engine.output.substr(at + 6, end - at - 6);
        static const std::regex thinking("\n ?\\d+ +-?\\d+ +\\d+ +\\d+ ");
        result.searched = std::regex_search(engine.output.substr(0, at + 1), thinking);
    }
    sendText(&engine, "quit\n");
    finishEngine(&engine);
    return result;
}

// A tree laid out as an installation: prefix/bin/varno (a copy of the
// engine built here) and, when given, prefix/share/varno/openings.bin.
fs::path fakeInstallation(const std::string& name, const std::string& book) {
    const fs::path prefix = freshDir(name);
    fs::create_directories(prefix / "bin");
    fs::copy_file(VARNO_BINARY, prefix / "bin" / "varno");
    if (!book.empty()) writeFile(prefix / "share" / "varno" / "openings.bin", book);
    return prefix;
}

struct BookPlaceCase {
    const char* name;
    const char* installedBookMove;   // nullptr: no installed book
    const char* workingDirectory;    // "none", "book" (after d2d4) or "empty file"
    const char* move;                // the engine's first move
    bool searched;
};

void PrintTo(const BookPlaceCase& c, std::ostream* os) { *os << c.name; }

const BookPlaceCase BOOK_PLACE_CASES[] = {
    {"InstalledBookFromAnyFolder", "g1f3", "none", "g1f3", false},
    {"WorkingDirectoryFirst", "g1f3", "book", "d2d4", false},
    // A file there is the book, whatever it holds: an empty one is no book.
    {"AnEmptyFileThereIsTheBook", "g1f3", "empty file", "", true},
};

class BookPlace : public ::testing::TestWithParam<BookPlaceCase> {};

TEST_P(BookPlace, WorkingDirectoryThenInstalledFolder) {
    const BookPlaceCase& c = GetParam();
    const fs::path prefix =
        fakeInstallation(std::string("installed_") + c.name, c.installedBookMove ? bookAfter(c.installedBookMove) : "");
    const fs::path work = freshDir(std::string("gui_folder_") + c.name);
    if (std::string(c.workingDirectory) == "book") writeFile(work / "openings.bin", bookAfter("d2d4"));
    if (std::string(c.workingDirectory) == "empty file") writeFile(work / "openings.bin", "");
    FirstMove first = firstMove((prefix / "bin" / "varno").string(), work);
    EXPECT_EQ(first.searched, c.searched) << first.move;
    if (*c.move != '\0') EXPECT_EQ(first.move, c.move);
    else EXPECT_FALSE(first.move.empty());
    // The files the engine writes stay in the working directory.
    EXPECT_TRUE(fs::exists(work / "eval.csv"));
    EXPECT_FALSE(fs::exists(prefix / "bin" / "eval.csv"));
}

INSTANTIATE_TEST_SUITE_P(Book, BookPlace, ::testing::ValuesIn(BOOK_PLACE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The engine built here has no installed folder beside it: in a folder
// without a book it searches, as the other tests expect.
TEST(BookPlaceBuildTree, NoBookBesideABuildTreeBinary) {
    const fs::path work = freshDir("build_tree_no_book");
    FirstMove first = firstMove(VARNO_BINARY, work);
    EXPECT_TRUE(first.searched) << first.move;
}

// "cmake --install" lays out the prefix; the installed engine plays the
// shipped book's moves (no thinking before them) from a folder of its own.
TEST(Install, PrefixHoldsEngineToolAndBook) {
    const fs::path prefix = freshDir("install_prefix");
    const fs::path log = fs::current_path() / "install.log";
    ASSERT_EQ(runProgram({VARNO_CMAKE_COMMAND, "--install", VARNO_BUILD_DIR, "--prefix", prefix.string()}, log), 0)
        << std::ifstream(log).rdbuf();
    EXPECT_TRUE(fs::is_regular_file(prefix / "bin" / "varno"));
    EXPECT_TRUE(fs::is_regular_file(prefix / "bin" / "varno-book"));
    ASSERT_TRUE(fs::is_regular_file(prefix / "share" / "varno" / "openings.bin"));
    EXPECT_EQ(fs::file_size(prefix / "share" / "varno" / "openings.bin"),
              fs::file_size(fs::path(VARNO_BUILD_DIR) / "openings.bin"));

    const fs::path work = freshDir("install_gui_folder");
    FirstMove first = firstMove((prefix / "bin" / "varno").string(), work);
    EXPECT_FALSE(first.searched) << first.move;
    EXPECT_FALSE(first.move.empty());
}

}  // namespace
