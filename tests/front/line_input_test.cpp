// Line collection and word splitting of the input loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front/input_loop.h"

using namespace varno;

namespace {

// Feeds text byte by byte; returns the complete lines as collected.
std::vector<std::string> collectLines(const std::string& text) {
    std::vector<std::string> lines;
    inputCursor = inputLine;
    *inputCursor = '\0';
    for (char byte : text) {
        if (collectInputByte(byte)) {
            lines.push_back(inputLine);
            inputCursor = inputLine;
            *inputCursor = '\0';
        }
    }
    return lines;
}

TEST(LineInput, NewlineEndsALineAndIsNotPartOfIt) {
    EXPECT_EQ(collectLines("ping 1\n\nnew\n"), (std::vector<std::string>{"ping 1", "", "new"}));
    EXPECT_EQ(collectLines("partial"), std::vector<std::string>{});
    EXPECT_STREQ(inputLine, "partial");
}

TEST(LineInput, TheByteAfter253StoredEndsTheLineAndStaysInIt) {
    const std::string first(253, 'a');
    // 254 bytes: the 254th completes the line even when it is a newline.
    EXPECT_EQ(collectLines(first + "\n"), std::vector<std::string>{first + "\n"});
    EXPECT_EQ(collectLines(first + "b"), std::vector<std::string>{first + "b"});
    // 300 characters: 254, then 46 with the newline ending the second line.
    const std::string text(300, 'c');
    EXPECT_EQ(collectLines(text + "\n"),
              (std::vector<std::string>{text.substr(0, 254), text.substr(254)}));
    // A line of exactly 253 characters is a normal line.
    EXPECT_EQ(collectLines(first.substr(0, 252) + "\n"), std::vector<std::string>{first.substr(0, 252)});
}

// A CR-LF line end ends the line as LF does, wherever it falls: its CR is
// never part of the line, also when it is the 253rd or the 254th byte.
TEST(LineInput, ACrLfLineEndIsNoPartOfTheLineAtTheLimitEither) {
    const std::string text(252, 'a');
    const struct {
        std::string input;
        std::vector<std::string> lines;
    } cases[] = {
        {"ping 5\r\nnew\r\n", {"ping 5", "new"}},
        {text + "\r\n", {text}},                    // CR stored as the 253rd byte
        {text + "b\r\n", {text + "b", ""}},         // CR as the 254th: the LF ends an empty line
        {text + "bc\r\n", {text + "bc", ""}},       // CR after a full line starts the next
        {"a\rb\n", {"a\rb"}},                       // a CR inside a line stays
    };
    for (const auto& c : cases) EXPECT_EQ(collectLines(c.input), c.lines) << c.input.size();
}

struct SplitCase {
    const char* line;
    std::vector<std::string> words;
};

TEST(LineInput, WordsAreSplitAtBlanksOnly) {
    const SplitCase cases[] = {
        {"", {}},
        {"   ", {}},
        {"go", {"go"}},
        {"  level  40 5   0", {"level", "40", "5", "0"}},
        {"ping 1 ", {"ping", "1", ""}},
        {"a\tb c", {"a\tb", "c"}},
    };
    for (const SplitCase& c : cases) {
        char line[INPUT_LINE_ROOM];
        snprintf(line, sizeof line, "%s", c.line);
        char* words[MAX_LINE_WORDS];
        int count = splitWords(line, words);
        ASSERT_EQ(count, static_cast<int>(c.words.size())) << '"' << c.line << '"';
        for (int i = 0; i < count; i++) EXPECT_EQ(words[i], c.words[i]) << c.line;
        EXPECT_EQ(words[count], nullptr);
    }
}

TEST(LineInput, AFullLineOfOneLetterWordsFitsTheWordArray) {
    char line[INPUT_LINE_ROOM];
    std::string text;
    while (text.size() < 252) text += "x ";
    snprintf(line, sizeof line, "%s", text.c_str());
    char* words[MAX_LINE_WORDS];
    EXPECT_EQ(splitWords(line, words), 127);
}

}  // namespace
