/*
 * Parses the engine's printed text for end-to-end tests. Thinking lines and move forms are matched
 * by regular expressions over text already collected, while nextEngineMove waits on the live
 * process and advances the caller's offset.
 */
#include "engine_output.h"

#include <regex>
#include <sstream>



namespace varno_test {

std::vector<Thinking> thinkingLines(const std::string& text) {
    // The closing newline is only looked at, so it can also open the next match; a last line
    // without its newline is left out.
    static const std::regex line("(^|\n) ?(\\d+) +(-?\\d+) +(\\d+) +(\\d+) ([^\n]*)(?=\n)");
    std::vector<Thinking> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it) {
        Thinking t{std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4]), std::stoll((*it)[5]),
                   (*it)[6].str(), {}};
        std::istringstream words(t.variation);
        std::string w;
        while (words >> w) {
            // "...e7-e5" becomes "e7-e5", and a number such as "12." is dropped.
            if (w.rfind("...", 0) == 0) w = w.substr(3);
            if (!w.empty() && w.back() != '.') t.moves.push_back(w);
        }
        out.push_back(t);
    }
    return out;
}

bool isMoveLineText(const std::string& text) {
    static const std::regex form("[a-h][1-8][a-h][1-8][qrbn]?");
    return std::regex_match(text, form);
}

bool isLongAlgebraicText(const std::string& text) {
    static const std::regex form("(0-0|0-0-0|[KQRBN]?[a-h][1-8][-x][a-h][1-8][QRBN]?)\\+?");
    return std::regex_match(text, form);
}

std::string nextEngineMove(EngineProcess* engine, size_t* from, double timeout) {
    size_t at = waitForOutputFrom(engine, "\nmove ", *from, timeout);
    if (at == std::string::npos) return "";
    // The 6 skips "\nmove " itself.
    size_t end = waitForOutputFrom(engine, "\n\n", at + 6, timeout);
    if (end == std::string::npos) return "";
    *from = end + 2;
    return engine->output.substr(at + 6, end - at - 6);
}

}  // namespace varno_test
