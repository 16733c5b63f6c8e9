// Shared helpers of the book tests: book files written into the test's
// working directory, book keys of move sequences, moves by coordinate text.
#pragma once

#include <algorithm>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "book/book_file.h"
#include "book/book_probe.h"
#include "movegen/movegen.h"
#include "position/position.h"
#include "search/book_rescore.h"
#include "search/gamelog.h"
#include "search/iterate.h"
#include "search/newgame.h"
#include "search/thinking.h"
#include "search/timeman.h"
#include "test_support.h"

namespace book_test {

using namespace varno;

inline Position* P() { return &position; }

inline std::string readFile(const std::string& path) {
    std::string text;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    return text;
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
}

// The records as the file holds them, sorted unless told otherwise.
inline std::string bookBytes(std::vector<BookEntry> entries, bool sorted = true) {
    if (sorted) std::qsort(entries.data(), entries.size(), sizeof(BookEntry), compareBookEntries);
    return std::string(reinterpret_cast<const char*>(entries.data()), entries.size() * sizeof(BookEntry));
}

// Writes "openings.bin" and loads it as the engine's book.
inline void useBook(const std::string& bytes) {
    writeFile(BOOK_FILE_NAME, bytes);
    forgetBook();
    loadBook();
}
inline void useBook(const std::vector<BookEntry>& entries) { useBook(bookBytes(entries)); }

inline std::vector<BookEntry> readBook(const std::string& path) {
    std::string bytes = readFile(path);
    std::vector<BookEntry> entries(bytes.size() / sizeof(BookEntry));
    if (!entries.empty()) std::memcpy(entries.data(), bytes.data(), entries.size() * sizeof(BookEntry));
    return entries;
}

// The generated move of the current position with the coordinate text.
inline Move moveByText(const char* text) {
    Move list[MAX_MOVES];
    Move* end = generateMoves(P(), list);
    char buf[8];
    for (Move* m = list; m < end; ++m)
        if (std::strcmp(moveToCoordinate(*m, buf), text) == 0) return *m;
    ADD_FAILURE() << "no move " << text;
    return Move{};
}

// Book key of the position after the coordinate moves from the current
// position; the position is left as it was.
inline uint64_t keyAfter(const std::vector<const char*>& line) {
    int mover = 0;
    for (const char* text : line) {
        makeMove(P(), moveByText(text));
        mover = P()->sideToMove;
        P()->sideToMove = -mover;
    }
    uint64_t key = bookKey(P(), mover);
    for (size_t i = 0; i < line.size(); ++i) {
        P()->sideToMove = -P()->sideToMove;
        unmakeMove(P());
    }
    return key;
}

// Plays the moves on the game board as the engine does with a game move.
inline void playGameMoves(const std::vector<const char*>& line) {
    for (const char* text : line) {
        makeMove(P(), moveByText(text));
        P()->sideToMove = -P()->sideToMove;
        repetitionAdd(P());
        refreshGamePosition();
    }
}

inline std::string coordinate(const Move& m) {
    char buf[8];
    return moveToCoordinate(m, buf);
}

inline std::vector<std::string> bookMoveTexts() {
    Move list[MAX_MOVES];
    Move* end = bookMoves(P(), list);
    std::vector<std::string> texts;
    for (Move* m = list; m < end; ++m) texts.push_back(coordinate(*m));
    return texts;
}

inline void startPosition() {
    varno_test::initEngineOnce();
    setupStartPosition();
}

}  // namespace book_test
