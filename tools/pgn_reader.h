// A small PGN reader for the book builder: tag pairs, and the main line of
// the movetext with comments, variations, NAGs and move numbers skipped.
#pragma once

#include <cstddef>
#include <string>
#include <vector>



namespace varno {

struct PgnGame {
    int number = 0;                  // 1 for the first game of the text
    int line = 0;                    // line of the text where the game starts
    std::string event;               // the Event tag, empty when absent
    std::string white, black;        // the White and Black tags, "?" when absent
    std::string fen;                 // the FEN tag, empty for the start position
    std::string result;              // "1-0", "0-1", "1/2-1/2" or "*"
    std::vector<std::string> moves;  // main-line moves as written (SAN)
};

struct PgnReader {
    const char* text;
    size_t size;
    size_t at;
    int line;
    int games;
};

void startPgn(PgnReader* reader, const char* text, size_t size);
// Reads the next game; false when the text holds no further game.
bool readPgnGame(PgnReader* reader, PgnGame* game);

// +1 when White won, -1 when Black won, 0 for a draw or an unknown result.
int whiteResult(const std::string& result);

}  // namespace varno
