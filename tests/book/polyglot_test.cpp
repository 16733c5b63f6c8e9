// Polyglot books: the key against published keys and against a book made by
// Debian's polyglot from test games, the moves a book gives (castling,
// promotions, legality, malformed entries), the weighted pick, the files
// that are refused, and the root search asking the Polyglot book first.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <map>
#include <set>

#include "book/book_file.h"
#include "book/book_probe.h"
#include "book/polyglot_book.h"
#include "book/polyglot_key.h"
#include "movegen/movegen.h"
#include "position/position.h"
#include "search/iterate.h"
#include "search/search_record.h"
#include "search/thinking.h"
#include "search/threads.h"
#include "search/timeman.h"


#include "book_test_support.h"

namespace book_test {
namespace {

const std::string LINES_BOOK = std::string(VARNO_SOURCE_DIR) + "/tests/book/data/polyglot_lines.bin";

// --- Keys --------------------------------------------------------------------------

struct KeyCase {
    const char* fen;
    uint64_t key;
};

// The published test positions of the Polyglot book format.
const KeyCase PUBLISHED_KEYS[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0x463b96181691fc9cull},
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", 0x823c9b50fd114196ull},
    {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6", 0x0756b94461c50fb0ull},
    {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq -", 0x662fafb965db29d4ull},
    {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6", 0x22a48b5a8e47ff78ull},
    {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR b kq -", 0x652a607ca3f242c1ull},
    {"rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - -", 0x00fdd303c946bdd9ull},
    {"rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3", 0x3c8123ea7b067637ull},
    {"rnbqkbnr/p1pppppp/8/8/P6P/R1p5/1P1PPPP1/1NBQKBNR b Kkq -", 0x5c3f9b829b279560ull},
};

TEST(PolyglotKey, PublishedTestPositions) {
    for (const KeyCase& c : PUBLISHED_KEYS) {
        varno_test::setupFen(c.fen);
        EXPECT_EQ(polyglotKey(P()), c.key) << c.fen;
    }
}

// The same positions reached by moves: the castling rights and the
// en-passant square as making moves leaves them.
TEST(PolyglotKey, PublishedPositionsReachedByMoves) {
    struct Line {
        std::vector<const char*> moves;
        std::vector<int> published;     // PUBLISHED_KEYS index after each move
    };
    const Line lines[] = {
        {{"e2e4", "d7d5", "e4e5", "f7f5", "e1e2", "e8f7"}, {1, 2, 3, 4, 5, 6}},
        {{"a2a4", "b7b5", "h2h4", "b5b4", "c2c4", "b4c3", "a1a3"}, {-1, -1, -1, -1, 7, -1, 8}},
    };
    for (const Line& line : lines) {
        startPosition();
        EXPECT_EQ(polyglotKey(P()), PUBLISHED_KEYS[0].key);
        for (size_t i = 0; i < line.moves.size(); ++i) {
            playGameMoves({line.moves[i]});
            if (line.published[i] >= 0) {
                EXPECT_EQ(polyglotKey(P()), PUBLISHED_KEYS[line.published[i]].key) << line.moves[i];
            }
        }
    }
}

// What the board says wins over rights the engine keeps: a right whose
// rook is gone, and a double step no pawn can take en passant.
TEST(PolyglotKey, RightsAndEnPassantCountOnlyWhereTheBoardAllowsThem) {
    const std::pair<const char*, const char*> same[] = {
        {"4k3/8/8/8/8/8/8/4K3 w KQkq -", "4k3/8/8/8/8/8/8/4K3 w - -"},
        {"r3k3/8/8/8/8/8/8/R3K3 w KQkq -", "r3k3/8/8/8/8/8/8/R3K3 w Qq -"},
        {"4k3/8/8/3pP3/8/8/8/4K3 b - e3", "4k3/8/8/3pP3/8/8/8/4K3 b - -"},
        {"4k3/8/8/8/3pP3/8/8/4K3 w - e3", "4k3/8/8/8/3pP3/8/8/4K3 w - -"},  // White cannot take
    };
    for (const auto& [withRights, without] : same) {
        varno_test::setupFen(without);
        const uint64_t expected = polyglotKey(P());
        varno_test::setupFen(withRights);
        EXPECT_EQ(polyglotKey(P()), expected) << withRights;
    }
    const std::pair<const char*, const char*> different[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "r3k2r/8/8/8/8/8/8/R3K2R w Qkq -"},
        {"4k3/8/8/8/3pP3/8/8/4K3 b - e3", "4k3/8/8/8/3pP3/8/8/4K3 b - -"},     // d4xe3 possible
        {"4k3/8/8/8/8/8/8/4K3 w - -", "4k3/8/8/8/8/8/8/4K3 b - -"},
    };
    for (const auto& [a, b] : different) {
        varno_test::setupFen(a);
        const uint64_t keyA = polyglotKey(P());
        varno_test::setupFen(b);
        EXPECT_NE(polyglotKey(P()), keyA) << a << " / " << b;
    }
}

// --- Book files written by the tests --------------------------------------------------

// A Polyglot move from coordinate text ("e1h1", "b7a8q").
uint16_t polyglotMove(const std::string& text) {
    auto square = [&](size_t at) { return (text[at + 1] - '1') * 8 + (text[at] - 'a'); };
    int promotion = 0;
    if (text.size() > 4) promotion = static_cast<int>(std::string(" nbrq").find(text[4]));
    return static_cast<uint16_t>((promotion << 12) | (square(0) << 6) | square(2));
}

std::string record(uint64_t key, uint16_t move, uint16_t weight, uint32_t learn = 0) {
    std::string bytes;
    for (int i = 7; i >= 0; --i) bytes += static_cast<char>(key >> (8 * i));
    bytes += static_cast<char>(move >> 8);
    bytes += static_cast<char>(move);
    bytes += static_cast<char>(weight >> 8);
    bytes += static_cast<char>(weight);
    for (int i = 3; i >= 0; --i) bytes += static_cast<char>(learn >> (8 * i));
    return bytes;
}
std::string record(uint64_t key, const std::string& move, uint16_t weight) {
    return record(key, polyglotMove(move), weight);
}

struct Entry {
    uint64_t key;
    std::string move;     // Polyglot's coordinates: castling as e1h1
    uint16_t weight;
};

std::vector<Entry> readEntries(const std::string& path) {
    const std::string bytes = readFile(path);
    std::vector<Entry> entries;
    auto byte = [&](size_t at) { return static_cast<uint64_t>(static_cast<unsigned char>(bytes[at])); };
    for (size_t at = 0; at + 16 <= bytes.size(); at += 16) {
        uint64_t key = 0;
        for (int i = 0; i < 8; ++i) key = (key << 8) | byte(at + i);
        const int move = static_cast<int>((byte(at + 8) << 8) | byte(at + 9));
        std::string text = {static_cast<char>('a' + ((move >> 6) & 7)), static_cast<char>('1' + ((move >> 9) & 7)),
                            static_cast<char>('a' + (move & 7)), static_cast<char>('1' + ((move >> 3) & 7))};
        if ((move >> 12) & 7) text += " nbrq"[(move >> 12) & 7];
        entries.push_back({key, text, static_cast<uint16_t>((byte(at + 10) << 8) | byte(at + 11))});
    }
    return entries;
}

void usePolyglot(const std::string& path) {
    const PolyglotStatus status = openPolyglotBook(path.c_str());
    ASSERT_EQ(status.result, PolyglotResult::OK) << path;
}

// The moves the Polyglot book in use gives the position, as text -> weight.
std::map<std::string, uint32_t> polyglotMoveTexts() {
    PolyglotMove moves[MAX_MOVES];
    const int count = polyglotMoves(P(), moves);
    std::map<std::string, uint32_t> out;
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(out.count(coordinate(moves[i].move)), 0u) << "listed twice";
        out[coordinate(moves[i].move)] = moves[i].weight;
    }
    return out;
}

class Polyglot : public ::testing::Test {
protected:
    void SetUp() override { startPosition(); }
    void TearDown() override { closePolyglotBook(); }
};

// --- The book made by polyglot --------------------------------------------------------

// The games of tests/book/data/polyglot_lines.pgn in coordinates, each with
// White's points (2 a win, 1 a draw, 0 a loss; Black gets 2 minus them).
struct Game {
    std::vector<const char*> moves;
    int whitePoints;
};
const Game LINES[] = {
    {{"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4", "g8f6", "e1g1", "f8e7", "f1e1", "b7b5", "a4b3",
      "e8g8", "c2c3", "d7d5"}, 2},
    {{"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5", "c2c3", "g8f6", "d2d4", "e5d4", "c3d4", "c5b4", "c1d2",
      "b4d2", "b1d2", "d7d5"}, 2},
    {{"e2e4", "c7c5", "g1f3", "d7d6", "d2d4", "c5d4", "f3d4", "g8f6", "b1c3", "a7a6", "c1e3", "e7e5", "d4b3",
      "c8e6", "f2f3", "f8e7", "d1d2", "e8g8", "e1c1", "b8d7"}, 1},
    {{"d2d4", "d7d5", "c2c4", "e7e6", "b1c3", "g8f6", "c1g5", "f8e7", "e2e3", "e8g8", "g1f3", "h7h6"}, 0},
    {{"d2d4", "g8f6", "c2c4", "g7g6", "b1c3", "f8g7", "e2e4", "d7d6", "f1e2", "e8g8", "g1f3", "e7e5", "e1g1",
      "b8c6", "d4d5", "c6e7"}, 0},
    {{"e2e4", "g8f6", "e4e5", "d7d5", "e5d6", "c7d6"}, 2},
    {{"d2d4", "d7d5", "b1c3", "b8c6", "c1f4", "c8f5", "d1d2", "d8d7", "e1c1", "e8c8"}, 1},
    {{"g1f3", "d7d5", "g2g3", "d5d4", "e2e4", "d4e3"}, 0},
    {{"e2e4", "d7d5", "e4d5", "c7c6", "d5c6", "g8f6", "c6b7", "e7e6", "b7a8q", "f8c5"}, 2},
    {{"e2e4", "d7d5", "e4d5", "c7c6", "d5c6", "g8f6", "c6b7", "e7e6", "b7c8n", "d8c8"}, 1},
};

// Polyglot writes castling as the king taking its own rook.
std::string polyglotText(const Move& move) {
    std::string text = coordinate(move);
    if (move.kind == KIND_CASTLE_KING) text[2] = 'h';
    if (move.kind == KIND_CASTLE_QUEEN) text[2] = 'a';
    return text;
}

// Every position of the games with its moves and points: what polyglot's
// make-book writes, moves of no points left out.
std::map<uint64_t, std::map<std::string, int>> expectedLinesBook(std::map<uint64_t, std::map<std::string, std::string>>* engineMoves) {
    std::map<uint64_t, std::map<std::string, int>> book;
    for (const Game& game : LINES) {
        startPosition();
        for (const char* text : game.moves) {
            const Move move = moveByText(text);
            const int points = P()->sideToMove > 0 ? game.whitePoints : 2 - game.whitePoints;
            const uint64_t key = polyglotKey(P());
            book[key][polyglotText(move)] += points;
            (*engineMoves)[key][polyglotText(move)] = text;
            playGameMoves({text});
        }
    }
    for (auto& [key, moves] : book)
        for (auto m = moves.begin(); m != moves.end();) m = m->second == 0 ? moves.erase(m) : std::next(m);
    return book;
}

TEST_F(Polyglot, BookMadeByPolyglotHoldsTheKeysAndMovesOfItsGames) {
    std::map<uint64_t, std::map<std::string, std::string>> engineMoves;
    std::map<uint64_t, std::map<std::string, int>> expected = expectedLinesBook(&engineMoves);
    std::map<uint64_t, std::map<std::string, int>> found;
    size_t entries = 0;
    for (const Entry& e : readEntries(LINES_BOOK)) {
        found[e.key][e.move] += e.weight;
        ++entries;
    }
    for (auto it = expected.begin(); it != expected.end();) it = it->second.empty() ? expected.erase(it) : std::next(it);
    EXPECT_EQ(found, expected);
    EXPECT_EQ(entries, 71u);
    // Castling on both wings by both sides, en passant by both, promotions.
    std::set<std::string> special;
    for (const auto& [key, moves] : found)
        for (const auto& [move, weight] : moves) special.insert(move);
    for (const char* m : {"e1h1", "e1a1", "e8h8", "e8a8", "e5d6", "d4e3", "b7a8q", "b7c8n"})
        EXPECT_EQ(special.count(m), 1u) << m;
}

// Walking the games again, the probe gives every position's book moves as
// the engine's moves (castling as e1g1, e1c1, e8g8, e8c8) with their weights.
TEST_F(Polyglot, ProbeGivesTheBookMovesOfEveryPositionOfTheGames) {
    std::map<uint64_t, std::map<std::string, std::string>> engineMoves;
    const std::map<uint64_t, std::map<std::string, int>> expected = expectedLinesBook(&engineMoves);
    usePolyglot(LINES_BOOK);
    int probed = 0;
    for (const Game& game : LINES) {
        startPosition();
        for (const char* text : game.moves) {
            const uint64_t key = polyglotKey(P());
            std::map<std::string, uint32_t> want;
            for (const auto& [move, weight] : expected.at(key))
                want[engineMoves.at(key).at(move)] = static_cast<uint32_t>(weight);
            EXPECT_EQ(polyglotMoveTexts(), want) << "before " << text;
            EXPECT_EQ(polyglotHasMove(P()), !want.empty());
            ++probed;
            playGameMoves({text});
        }
        EXPECT_TRUE(polyglotMoveTexts().empty());   // the games' last positions are in no book
    }
    EXPECT_EQ(probed, 122);
}

// --- Legality and malformed entries ------------------------------------------------------

// White to move: the knight on e2 is pinned by the rook on e7, the bishop
// on h3 attacks f1 (so castling short is illegal, castling long is not), and
// the pawn on b7 may promote on b8 or by taking the knight on a8.
const char* const CROWDED = "n3k3/1P2r3/8/8/8/7b/4N3/R3K2R w KQ -";

TEST_F(Polyglot, OnlyLegalMovesAreGivenAndCastlingIsConverted) {
    varno_test::setupFen(CROWDED);
    const uint64_t key = polyglotKey(P());
    struct Case {
        const char* move;
        uint16_t weight;
        const char* engineMove;     // nullptr: refused
    };
    const Case cases[] = {
        {"e1a1", 3, "e1c1"},        // castling long
        {"e1h1", 5, nullptr},       // castling short across the attacked f1
        {"e1g1", 37, nullptr},      // the same written the other way
        {"e2c3", 7, nullptr},       // the pinned knight
        {"e1f1", 9, nullptr},       // into the bishop's line
        {"e1d2", 11, "e1d2"},
        {"b7b8q", 13, "b7b8q"},
        {"b7a8r", 2, "b7a8r"},
        {"b7b8", 17, nullptr},      // a promotion needs its piece
        {"h1h3", 19, "h1h3"},
        {"h1h3q", 23, nullptr},     // a rook move is no promotion
        {"h1h5", 41, nullptr},      // through the bishop
        {"d4d5", 29, nullptr},      // an empty square
        {"e7e6", 31, nullptr},      // Black's rook
    };
    std::string bytes;
    std::map<std::string, uint32_t> want;
    for (const Case& c : cases) {
        bytes += record(key, c.move, c.weight);
        if (c.engineMove) want[c.engineMove] += c.weight;
    }
    // Promotion field 7 and an entry naming the same move again (weights add).
    bytes += record(key, static_cast<uint16_t>((7 << 12) | polyglotMove("b7b8")), 43);
    bytes += record(key, "e1d2", 1);
    want["e1d2"] += 1;
    writeFile("crowded.bin", bytes);
    usePolyglot("crowded.bin");
    EXPECT_EQ(polyglotMoveTexts(), want);
}

TEST_F(Polyglot, CastlingOfBothSidesOnBothWings) {
    struct Case {
        const char* fen;
        const char* bookMove;
        const char* engineMove;
    };
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1h1", "e1g1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1a1", "e1c1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8h8", "e8g8"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8a8", "e8c8"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1g1", "e1g1"},      // written the other way
        {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq -", "e1h1", nullptr},      // the right is gone
        {"r3k2r/8/8/8/8/8/8/R3K1R1 w Qkq -", "e1h1", nullptr},     // no rook on h1
        {"r3k2r/8/8/8/8/8/8/R2QK2R w KQkq -", "e1a1", nullptr},    // the queen is in the way
        {"r3k2r/8/8/8/8/8/8/RK5R w kq -", "b1a1", nullptr},       // a king beside its rook
    };
    for (const Case& c : cases) {
        varno_test::setupFen(c.fen);
        writeFile("castle.bin", record(polyglotKey(P()), c.bookMove, 1));
        usePolyglot("castle.bin");
        std::map<std::string, uint32_t> want;
        if (c.engineMove) want[c.engineMove] = 1;
        EXPECT_EQ(polyglotMoveTexts(), want) << c.fen << " " << c.bookMove;
        if (c.engineMove) {
            PolyglotMove moves[MAX_MOVES];
            ASSERT_EQ(polyglotMoves(P(), moves), 1);
            const int kind = std::string(c.engineMove).substr(2, 1) == "g" ? KIND_CASTLE_KING : KIND_CASTLE_QUEEN;
            EXPECT_EQ(moves[0].move.kind, kind) << c.fen;
        }
    }
}

// The position is left as it was, and a key with many more entries than
// any position has moves costs no more than the bounded read.
TEST_F(Polyglot, ProbeLeavesThePositionAndReadsABoundedRun) {
    const uint64_t key = polyglotKey(P());
    std::string bytes;
    for (int i = 0; i < 3 * POLYGLOT_ENTRIES_PER_KEY; ++i) bytes += record(key, "e2e4", 1);
    writeFile("many.bin", bytes);
    usePolyglot("many.bin");
    const KeySet keys = P()->keys;
    const UndoEntry* top = P()->undoTop;
    EXPECT_EQ(polyglotMoveTexts(), (std::map<std::string, uint32_t>{{"e2e4", POLYGLOT_ENTRIES_PER_KEY}}));
    EXPECT_EQ(P()->keys.hashKey, keys.hashKey);
    EXPECT_EQ(P()->undoTop, top);
    EXPECT_EQ(P()->sideToMove, 1);
}

// A book that shrinks while in use (replaced, truncated) gives no moves.
TEST_F(Polyglot, FileCutWhileInUseGivesNoMove) {
    std::string bytes;
    for (uint64_t k = 1; k < 100; ++k) bytes += record(k, "a2a3", 1);
    bytes += record(polyglotKey(P()), "e2e4", 1);
    writeFile("shrinks.bin", bytes);
    usePolyglot("shrinks.bin");
    EXPECT_EQ(polyglotMoveTexts().size(), 1u);
    ASSERT_EQ(truncate("shrinks.bin", 16 * 20), 0);
    EXPECT_TRUE(polyglotMoveTexts().empty());
    ASSERT_EQ(truncate("shrinks.bin", 0), 0);
    EXPECT_TRUE(polyglotMoveTexts().empty());
    forgetBook();      // no own book either: no book move at all
    Move move;
    EXPECT_FALSE(chooseRootBookMove(P(), nullptr, nullptr, &move));
}

// --- Files refused ---------------------------------------------------------------------

TEST_F(Polyglot, FilesThatAreRefusedAndFilesThatAreTaken) {
    const uint64_t start = polyglotKey(P());
    writeFile("empty.bin", "");
    writeFile("short.bin", std::string(15, 'x'));
    writeFile("unsorted.bin", record(start + 1, "e2e4", 1) + record(start, "d2d4", 1));
    writeFile("partial.bin", record(start, "e2e4", 1) + record(start + 1, "d2d4", 1) + "1234567");
    writeFile("equal.bin", record(start, "e2e4", 1) + record(start, "d2d4", 1));
    mkdir("directory.bin", 0755);
    unlink("pipe.bin");
    ASSERT_EQ(mkfifo("pipe.bin", 0644), 0);
    const std::string longName(POLYGLOT_PATH_ROOM, 'n');
    struct Case {
        std::string path;
        PolyglotResult result;
        int64_t entries, trailing;
    };
    const Case cases[] = {
        {"missing.bin", PolyglotResult::CANNOT_OPEN, 0, 0},
        {"directory.bin", PolyglotResult::NOT_A_FILE, 0, 0},
        {"pipe.bin", PolyglotResult::NOT_A_FILE, 0, 0},   // opened without waiting for a writer
        {"empty.bin", PolyglotResult::EMPTY, 0, 0},
        {"short.bin", PolyglotResult::EMPTY, 0, 15},
        {"unsorted.bin", PolyglotResult::UNSORTED, 2, 0},
        {longName, PolyglotResult::NAME_TOO_LONG, 0, 0},
        {"partial.bin", PolyglotResult::OK, 2, 7},
        {"equal.bin", PolyglotResult::OK, 2, 0},
    };
    for (const Case& c : cases) {
        usePolyglot(LINES_BOOK);     // a failure leaves no book in use, not the old one
        const PolyglotStatus status = openPolyglotBook(c.path.c_str());
        EXPECT_EQ(status.result, c.result) << c.path.substr(0, 20);
        EXPECT_EQ(polyglotBookInUse(), c.result == PolyglotResult::OK) << c.path.substr(0, 20);
        if (c.result == PolyglotResult::NAME_TOO_LONG || c.result == PolyglotResult::CANNOT_OPEN ||
            c.result == PolyglotResult::NOT_A_FILE)
            continue;
        EXPECT_EQ(status.entries, c.entries) << c.path;
        EXPECT_EQ(status.trailingBytes, c.trailing) << c.path;
    }
    // The partial record is ignored, the whole ones are used.
    usePolyglot("partial.bin");
    EXPECT_EQ(polyglotMoveTexts(), (std::map<std::string, uint32_t>{{"e2e4", 1}}));
    closePolyglotBook();
    EXPECT_FALSE(polyglotBookInUse());
    EXPECT_TRUE(polyglotMoveTexts().empty());
}

// A file too large to read through at opening is checked in samples: a
// sparse file of 16 GiB (zero keys, in order) is taken without reading it
// all, which took half a minute, and one of 128 MiB out of order at its
// start or end is still refused.  The bound on the time is generous.
TEST_F(Polyglot, HugeFilesAreCheckedInSamples) {
    for (const char* name : {"huge.bin", "disordered_start.bin", "disordered_end.bin"}) unlink(name);
    writeFile("huge.bin", "");
    ASSERT_EQ(truncate("huge.bin", int64_t{16} << 30), 0);
    const auto started = std::chrono::steady_clock::now();
    const PolyglotStatus huge = openPolyglotBook("huge.bin");
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(huge.result, PolyglotResult::OK);
    EXPECT_EQ(huge.entries, int64_t{1} << 30);
    EXPECT_LT(took, 10.0);
    closePolyglotBook();
    ASSERT_EQ(truncate("huge.bin", 0), 0);

    const std::string high = record(~uint64_t{0}, "e2e4", 1);
    writeFile("disordered_start.bin", high);
    ASSERT_EQ(truncate("disordered_start.bin", int64_t{128} << 20), 0);
    // The end's last record: a key below the high one before it.
    writeFile("disordered_end.bin", "");
    ASSERT_EQ(truncate("disordered_end.bin", (int64_t{128} << 20) - 32), 0);
    {
        FILE* file = fopen("disordered_end.bin", "ab");
        ASSERT_NE(file, nullptr);
        const std::string tail = high + record(1, "e2e4", 1);
        fwrite(tail.data(), 1, tail.size(), file);
        fclose(file);
    }
    EXPECT_EQ(openPolyglotBook("disordered_start.bin").result, PolyglotResult::UNSORTED);
    EXPECT_EQ(openPolyglotBook("disordered_end.bin").result, PolyglotResult::UNSORTED);
    for (const char* name : {"huge.bin", "disordered_start.bin", "disordered_end.bin"}) unlink(name);
}

// --- The weighted pick -------------------------------------------------------------------

// How often each of the first moves of the start position is picked with
// the given weights, in n picks.
std::vector<int> pickCounts(const std::vector<uint32_t>& weights, int n) {
    Move list[MAX_MOVES];
    generateMoves(P(), list);
    std::vector<PolyglotMove> moves;
    for (size_t i = 0; i < weights.size(); ++i) moves.push_back({list[i], weights[i]});
    std::vector<int> counts(weights.size());
    for (int k = 0; k < n; ++k) {
        Move chosen;
        EXPECT_TRUE(choosePolyglotMove(moves.data(), static_cast<int>(moves.size()), &chosen));
        for (size_t i = 0; i < moves.size(); ++i)
            if (sameMove(chosen, moves[i].move)) ++counts[i];
    }
    return counts;
}

TEST_F(Polyglot, PicksInProportionToTheWeights) {
    const std::vector<std::vector<uint32_t>> cases = {
        {10, 1}, {1, 3, 0, 6}, {1, 1, 1, 1, 1}, {65535, 1, 0}, {0, 0, 7},
    };
    const int n = 20000;
    seedPolyglotRandom(12345);
    for (const std::vector<uint32_t>& weights : cases) {
        double total = 0;
        for (uint32_t w : weights) total += w;
        const std::vector<int> counts = pickCounts(weights, n);
        for (size_t i = 0; i < weights.size(); ++i) {
            const double p = weights[i] / total;
            const double spread = 5 * std::sqrt(n * p * (1 - p)) + 1;   // five standard deviations
            if (weights[i] == 0) EXPECT_EQ(counts[i], 0);
            else EXPECT_NEAR(counts[i], n * p, spread) << "weight " << weights[i] << " of " << total;
        }
    }
    Move list[MAX_MOVES], chosen{};
    generateMoves(P(), list);
    const PolyglotMove none[] = {{list[0], 0}, {list[1], 0}};
    EXPECT_FALSE(choosePolyglotMove(none, 2, &chosen));
    EXPECT_FALSE(choosePolyglotMove(none, 0, &chosen));
}

TEST_F(Polyglot, SameSeedSamePicks) {
    auto picks = [] {
        std::vector<int> out;
        seedPolyglotRandom(99);
        for (int i = 0; i < 8; ++i) {
            std::vector<int> one = pickCounts({1, 1, 1, 1}, 1);
            out.push_back(static_cast<int>(std::find(one.begin(), one.end(), 1) - one.begin()));
        }
        return out;
    };
    const std::vector<int> first = picks();
    EXPECT_EQ(picks(), first);
    EXPECT_NE(std::set<int>(first.begin(), first.end()).size(), 1u);
}

// The own book's choice runs on rand: the Polyglot pick must not draw from it.
TEST_F(Polyglot, PickLeavesTheOwnBooksRandomSequenceAlone) {
    usePolyglot(LINES_BOOK);
    std::srand(2024);
    const int expected[3] = {std::rand(), std::rand(), std::rand()};
    std::srand(2024);
    for (int i = 0; i < 50; ++i) {
        Move move;
        ASSERT_TRUE(chooseRootBookMove(P(), nullptr, nullptr, &move));
    }
    for (int value : expected) EXPECT_EQ(std::rand(), value);
}

// --- The root search -----------------------------------------------------------------------

TEST_F(Polyglot, RootSearchAsksThePolyglotBookFirst) {
    useBook({makeBookEntry(keyAfter({"a2a3"}), 0.0f), makeBookEntry(keyAfter({"e2e4", "e7e6"}), 0.0f)});
    bookDisabled = false;
    softTimeLimit = hardTimeLimit = 0;
    postEnabled = false;
    std::string bytes = record(polyglotKey(P()), "g1f3", 1);
    writeFile("first.bin", bytes);
    usePolyglot("first.bin");

    struct Case {
        std::vector<const char*> game;
        bool disabled;
        const char* expected;     // nullptr: a search
    };
    const Case cases[] = {
        {{}, false, "g1f3"},                 // both books know the position: Polyglot's move
        {{"e2e4"}, false, "e7e6"},           // only the own book knows it
        {{"d2d4"}, false, nullptr},          // neither
        {{}, true, nullptr},                 // no book at all
    };
    for (const Case& c : cases) {
        startPosition();
        playGameMoves(c.game);
        bookDisabled = c.disabled;
        beginSearch(DEFAULT_ROOT_OPTIONS);
        iterate(2 * 256);
        bookDisabled = false;
        if (c.expected) {
            EXPECT_EQ(coordinate(mainSearch.bestMove), c.expected);
            EXPECT_EQ(mainSearch.moves + mainSearch.qMoves, 0u);
        } else {
            EXPECT_GT(mainSearch.moves + mainSearch.qMoves, 0u);
        }
    }

    // Entries for the position that are all illegal, or all of weight 0,
    // leave it to the own book.
    startPosition();
    for (const std::string& other : {record(polyglotKey(P()), "e2e5", 9), record(polyglotKey(P()), "g1f3", 0)}) {
        writeFile("useless.bin", other);
        usePolyglot("useless.bin");
        beginSearch(DEFAULT_ROOT_OPTIONS);
        iterate(2 * 256);
        EXPECT_EQ(coordinate(mainSearch.bestMove), "a2a3");
    }
    closePolyglotBook();
    beginSearch(DEFAULT_ROOT_OPTIONS);
    iterate(2 * 256);
    EXPECT_EQ(coordinate(mainSearch.bestMove), "a2a3");
}

}  // namespace
}  // namespace book_test
