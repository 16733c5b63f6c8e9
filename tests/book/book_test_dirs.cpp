// Every book test runs in a directory of its own below the working
// directory: the book is read from "openings.bin" in the current directory,
// and tests run in parallel must not share one.
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

std::string startDirectory() {
    char buf[4096];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

class OwnDirectoryPerTest : public testing::EmptyTestEventListener {
    const std::string base = startDirectory();

    void OnTestStart(const testing::TestInfo& info) override {
        std::string name = std::string(info.test_suite_name()) + "." + info.name();
        for (char& c : name)
            if (c == '/') c = '_';
        const std::string dir = base + "/" + name;
        mkdir(dir.c_str(), 0755);
        if (chdir(dir.c_str()) != 0) ADD_FAILURE() << "cannot enter " << dir;
    }
};

const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new OwnDirectoryPerTest);
    return true;
}();

}  // namespace
