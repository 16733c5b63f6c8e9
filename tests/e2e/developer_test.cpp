// The developer's commands through the real binary: test positions, the
// benchmark and the search benchmark.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <sys/stat.h>

#include "test_support.h"

using namespace varno_test;

namespace {

// The start-up output as a regular expression matching it literally.
std::string literal(const std::string& text) {
    // Built once, on the first call, which already happens while START is initialised. The set
    // holds the characters with a special meaning in a regular expression.
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    // In the replacement text "$&" stands for the matched character, so each one gets a backslash
    // in front: "1.0" becomes "1\.0".
    return std::regex_replace(text, special, R"(\$&)");
}

const std::string START = literal(std::string(BANNER) + "\n");

std::string makeDirectory(const char* name) {
    mkdir(name, 0755);
    return name;
}

void writeFile(const std::string& path, const std::string& text) {
    // The temporary stream is destroyed at the end of this statement, so the text is flushed and
    // the file closed before an engine starts to read it.
    std::ofstream(path, std::ios::trunc) << text;
}

TEST(TestCommand, LoadsTheFirstMatchingLineAndReportsItsIdAndComment) {
    std::string dir = makeDirectory("suite_dir");
    // Each line differs in its fields: C3 stands only in a c0 field, and D4 has no closing
    // semicolon, so the line's newline shows up in the reported id.
    writeFile(dir + "/testsuite.epd",
              "8/8/8/8/8/8/8/8 w - - bm Kb1; id A1; c0 x;\n"
              "4k3/8/8/8/8/8/8/4K3 w - - bm Kd2; id B2;\n"
              "4k3/8/8/8/8/8/8/3K4 w - - bm Kd2; c0 C3;\n"
              "4k3/8/8/8/8/8/8/K7 w - - bm Kb1; id D4\n");
    // The perft count proves that B2's position was really set up: a lone king on e1 has five
    // moves, to d1, d2, e2, f2 and f1.
    std::string output = runEngine("test A1\ntest zzz\ntest B2\nperft 1\ntest C3\ntest D4\n", "",
                                   nullptr, dir);
    // A1 has no kings: a new game, and the line says the position is not loaded.
    std::regex expected(START + "\nposition A1 \\(x\\) not loaded: illegal position\n" + "\nposition zzz not found\n" +
                        "\nposition B2 loaded" + "\nperft 1: 5 nodes, [^\n]*\n" + "\n" +
                        "\nposition D4\n loaded");
    EXPECT_TRUE(std::regex_match(output, expected)) << output;
}

TEST(Bench, PrintsFourSpeedLinesThirtyThreePositionsAndTheNodeRate) {
    // Starts at a value other than 0, so a status that is never filled in fails the check below.
    int status = -1;
    std::string output = runEngine("sd 512\nbench\n", "", &status, "", 120);
    EXPECT_EQ(status, 0);
    std::string expected = START + "\n\ndepth set to 512\n\n" + "\n" +
                           "doing/undoing [ 0-9]{3}\\.\\d\\d M moves per sec\n"
                           "generating [ 0-9]{3}\\.\\d\\d M moves per sec\n"
                           "doing/undoing [ 0-9]{3}\\.\\d\\d M cap moves per sec\n"
                           "generating [ 0-9]{3}\\.\\d\\d M cap moves per sec\n";
    for (int i = 0; i < 33; i++) {
        char line[80];
        // The only conversion is %2d, which pads the index to two places; the doubled backslashes
        // reach the regular expression as single ones.
        snprintf(line, sizeof line, "position %2d: pos: +\\d+, time: \\d+\\.\\d{3}\n", i);
        expected += line;
    }
    // The leading [1-9] rejects a rate of zero.
    expected += " *[1-9]\\d* nps\n";
    EXPECT_TRUE(std::regex_match(output, std::regex(expected))) << output;
}

TEST(BenchSearch, TimesEverySuitePositionAndAcceptsAnyListedBestMove) {
    std::string dir = makeDirectory("benchsearch_dir");
    writeFile(dir + "/all.epd",
              "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - bm Ra8; id \"one\"; c0 \"mate\";\n"
              "6k1/5ppp/8/8/8/8/5PPP/R3R1K1 w - - bm Re8 Ra8; id \"two\"; c0 \"either\";\n");
    writeFile(dir + "/100.epd", "");
    int status = -1;
    std::string output = runEngine("sd 1024\nbenchsearch\n", "", &status, dir, 60);
    EXPECT_EQ(status, 0);
    EXPECT_NE(output.find("***** \"mate\" ***** Ra8\n"), std::string::npos) << output;
    EXPECT_NE(output.find("***** \"either\" ***** Re8 Ra8\n"), std::string::npos) << output;
    // The leading 0 demands a solution within the first second; the geometric mean of two such
    // times is below one second too.
    EXPECT_TRUE(std::regex_search(output, std::regex("\n\"one\": 0\\.\\d{3} solution time\n\n"))) << output;
    EXPECT_TRUE(std::regex_search(output, std::regex("\n\"two\": 0\\.\\d{3} solution time\n\n"))) << output;
    EXPECT_TRUE(std::regex_search(output, std::regex("\nMean time \\(geometric\\) 0\\.\\d{3} s\n$"))) << output;
    std::ifstream hard(dir + "/100.epd");
    std::string content((std::istreambuf_iterator<char>(hard)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "");
}

TEST(BenchSearch, WithoutTheSuiteFileDoesNothing) {
    std::string dir = makeDirectory("nosuite_dir");
    // A plain string comparison, so it takes the unescaped BANNER instead of START.
    EXPECT_EQ(runEngine("benchsearch\n", "", nullptr, dir), std::string(BANNER) + "\n\n");
}

TEST(EvalCommand, PrintsTheThreeLinesOfTheGamePosition) {
    std::string output = runEngine("new\neval\n");
    // Only the form is fixed, an explicit sign and six decimals; the values are left open.
    EXPECT_TRUE(std::regex_match(output, std::regex(START + "\n\ntables +[-+]\\d+\\.\\d{6}\n"
                                                    "positional +[-+]\\d+\\.\\d{6}\n"
                                                    "total +[-+]\\d+\\.\\d{6}\n")))
        << output;
}

}  // namespace
