// Thinking output: the principal-variation text, the score text and the
// thinking lines on standard output and in the game log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "movegen/movegen.h"
#include "position/position.h"
#include "position/relaxed_atomic.h"
#include "search/gamelog.h"
#include "search/thinking.h"
#include "search/threads.h"
#include "search/timeman.h"
#include "search/ttable.h"
#include "test_support.h"

using namespace varno;

namespace {

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
// Black's rook on e7 is pinned to its king by White's rook on e2.
constexpr const char* PINNED_ROOK = "4k3/4r3/8/8/8/8/4R3/4K3 w - -";

std::vector<std::string> words(const char* text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// The generated move of the current position written as e2e4 / e7e8q.
Move findMove(const std::string& text) {
    Move list[MAX_MOVES];
    Move* end = generateMoves(&position, list);
    int from = squareCode(text[0] - 'a', text[1] - '1');
    int to = squareCode(text[2] - 'a', text[3] - '1');
    int kind = -1;
    if (text.size() > 4) kind = text[4] == 'q' ? 1 : text[4] == 'r' ? 11 : text[4] == 'n' ? 2 : 3;
    for (Move* m = list; m < end; m++) {
        if (m->from != from || m->to != to) continue;
        bool promo = m->kind == 1 || m->kind == 2 || m->kind == 3 || m->kind == 11;
        if (kind < 0 ? !promo : m->kind == kind) return *m;
    }
    ADD_FAILURE() << "no move " << text;
    return Move{};
}

void play(Move m) {
    makeMove(&position, m);
    position.sideToMove = -position.sideToMove;
}

void takeBack(int count) {
    while (count-- > 0) {
        position.sideToMove = -position.sideToMove;
        unmakeMove(&position);
    }
}

// Plays the moves of a line and stores each one after the first as the best
// move of the position it is played from; returns the head, the board as
// before.
Move storeLine(const char* line) {
    std::vector<std::string> ms = words(line);
    if (ms.empty()) return Move{};
    Move head = findMove(ms[0]);
    play(head);
    for (size_t i = 1; i < ms.size(); i++) {
        Move m = findMove(ms[i]);
        hashStore(&position, 256, 0.0f, -1.0f, 1.0f, m, false);
        play(m);
    }
    takeBack(static_cast<int>(ms.size()));
    return head;
}

struct Snapshot {
    int32_t board[BOARD_CELLS];
    KeySet keys;
    UndoEntry* top;
    int32_t side, ep, castling, halfmove;
};
Snapshot snapshot() {
    Snapshot s;
    std::memcpy(s.board, position.board, sizeof s.board);
    s.keys = position.keys;
    s.top = position.undoTop;
    s.side = position.sideToMove;
    s.ep = position.epSquare;
    s.castling = position.castling;
    s.halfmove = position.halfmoveClock;
    return s;
}
void expectUnchanged(const Snapshot& s) {
    EXPECT_EQ(0, std::memcmp(s.board, position.board, sizeof s.board));
    EXPECT_EQ(s.keys.hashKey, position.keys.hashKey);
    EXPECT_EQ(s.top, position.undoTop);
    EXPECT_EQ(s.side, position.sideToMove);
    EXPECT_EQ(s.ep, position.epSquare);
    EXPECT_EQ(s.castling, position.castling);
    EXPECT_EQ(s.halfmove, position.halfmoveClock);
}

std::string variationOf(Move head) {
    static char text[VARIATION_TEXT_ROOM];
    Snapshot before = snapshot();
    variationText(head, text);
    expectUnchanged(before);
    return text;
}

class ThinkingTest : public ::testing::Test {
protected:
    void SetUp() override {
        varno_test::initEngineOnce();
        hashClear();
    }
};

struct VariationCase {
    const char* fen;
    const char* game;       // moves played on the board first
    const char* line;       // head, then the stored best moves
    const char* expected;
};

const VariationCase VARIATIONS[] = {
    {START, "", "e2e4 e7e5 g1f3", "1. e4 e5 2. Nf3"},
    {START, "e2e4 e7e5 g1f3", "b8c6 f1b5 a7a6", "...Nc6 3. Bb5 a6"},
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "", "b1d2", "1. Nbd2"},
    {"4k3/8/8/8/8/1N6/8/1N2K3 w - -", "", "b1d2", "1. N1d2"},
    {"4k3/8/8/8/8/1N6/8/1N2KN2 w - -", "", "b1d2", "1. Nb1d2"},
    {"4k3/8/8/8/8/8/4K3/R6R w - -", "", "h1d1", "1. Rhd1"},
    {"4k3/8/8/3p4/2P1P3/8/8/4K3 w - -", "", "e4d5", "1. exd5"},
    {"4k3/8/8/3p4/2P1P3/8/8/4K3 w - -", "", "c4d5 e8e7", "1. cxd5 Ke7"},
    {"3r4/4P2k/8/8/8/8/8/4K3 w - -", "", "e7d8q", "1. exd8Q"},
    {"3r4/4P2k/8/8/8/8/8/4K3 w - -", "", "e7d8r", "1. exd8R"},
    {"3r4/4P2k/8/8/8/8/8/4K3 w - -", "", "e7d8n", "1. exd8N"},
    {"3r4/4P2k/8/8/8/8/8/4K3 w - -", "", "e7d8b", "1. exd8B"},
    {"k7/4P3/8/8/8/8/8/4K3 w - -", "", "e7e8q a8b7", "1. e8Q+ Kb7"},
    {"k7/4P3/8/8/8/8/8/4K3 w - -", "", "e7e8r", "1. e8R+"},
    {"4k3/8/8/8/8/8/8/R3K2R w KQ -", "", "e1g1 e8d7", "1. 0-0 Kd7"},
    {"4k3/8/8/8/8/8/8/R3K2R w KQ -", "", "e1c1", "1. 0-0-0"},
    {"5k2/8/8/8/8/8/8/4K2R w K -", "", "e1g1 f8e7", "1. 0-0+ Ke7"},
    {"3k4/8/8/8/8/8/8/R3K3 w Q -", "", "e1c1", "1. 0-0-0+"},
    {"r3k2r/8/8/8/8/8/8/4K3 b kq -", "", "e8g8 e1e2", "...0-0 1. Ke2"},
    {"r3k2r/8/8/8/8/8/8/4K3 b kq -", "", "e8c8", "...0-0-0"},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "", "e5d6", "1. d6"},
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", "", "a1a8", "1. Ra8+"},
    // The root itself is not among the positions a repetition is tested
    // against: the variation goes on until it meets a position it has shown.
    {START, "", "g1f3 g8f6 f3g1 f6g8 g1f3", "1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3"},
    {START, "", "", ""},
    {START, "e2e4", "", ".."},
    // The rook on e7 is pinned: its stored move is generated but not legal,
    // and the variation ends before it.
    {PINNED_ROOK, "", "e1d1 e7a7", "1. Kd1"},
    {PINNED_ROOK, "", "e1d1 e8d8 e2e7 d8e7", "1. Kd1 Kd8 2. Rxe7 Kxe7"},
};

}  // namespace

TEST_F(ThinkingTest, VariationTexts) {
    for (const VariationCase& c : VARIATIONS) {
        varno_test::setupFen(c.fen);
        hashClear();
        std::vector<std::string> game = words(c.game);
        for (const std::string& m : game) play(findMove(m));
        Move head = storeLine(c.line);
        EXPECT_EQ(variationOf(head), c.expected) << c.fen << " / " << c.line;
        takeBack(static_cast<int>(game.size()));
    }
}

TEST_F(ThinkingTest, StoredMoveThatIsNotGeneratedEndsTheVariation) {
    varno_test::setupFen(START);
    Move e4 = findMove("e2e4");
    play(e4);
    Move stale = e4;                 // e2-e4 again: not a move of this position
    hashStore(&position, 256, 0.0f, -1.0f, 1.0f, stale, false);
    takeBack(1);
    EXPECT_EQ(variationOf(e4), "1. e4");

    Move wrongKind = findMove("g1f3");
    wrongKind.kind = KIND_DOUBLE_STEP;
    EXPECT_EQ(variationOf(wrongKind), "");
}

// The moves of the walk that the thinking lines, UCI and pondering share:
// the same moves as the text, cut at room, and from the table's move of the
// position on the board the same line less its head.
TEST_F(ThinkingTest, PrincipalVariationMoves) {
    varno_test::setupFen(PINNED_ROOK);
    Move head = storeLine("e1d1 e8d8 e2e7 d8e7");
    Move line[8];
    const Snapshot before = snapshot();
    ASSERT_EQ(principalVariation(head, line, 8), 4);
    expectUnchanged(before);
    const char* const expected[] = {"e1d1", "e8d8", "e2e7", "d8e7"};
    char text[8];
    for (int i = 0; i < 4; i++) EXPECT_STREQ(moveToCoordinate(line[i], text), expected[i]) << i;
    EXPECT_EQ(principalVariation(head, line, 2), 2);
    EXPECT_EQ(principalVariation(head, line, 0), 0);

    play(head);
    const Snapshot afterHead = snapshot();
    ASSERT_EQ(tableVariation(line, 8), 3);
    expectUnchanged(afterHead);
    for (int i = 0; i < 3; i++) EXPECT_STREQ(moveToCoordinate(line[i], text), expected[i + 1]) << i;
    takeBack(1);

    // A pinned piece's stored move ends the walk before it, also as the
    // first move read from the table.
    hashClear();
    head = storeLine("e1d1 e7a7");
    EXPECT_EQ(principalVariation(head, line, 8), 1);
    play(head);
    EXPECT_EQ(tableVariation(line, 8), 0);
    takeBack(1);
    hashClear();
    play(head);
    EXPECT_EQ(tableVariation(line, 8), 0);          // no entry
    takeBack(1);
}

TEST_F(ThinkingTest, EntryWithoutMoveEndsTheVariation) {
    varno_test::setupFen(START);
    Move e4 = findMove("e2e4");
    play(e4);
    hashStore(&position, 256, 0.0f, -1.0f, 1.0f, Move{}, false);
    takeBack(1);
    EXPECT_EQ(variationOf(e4), "1. e4");
}

// With the undo stack nearly full the variation stops when no free entry is
// left for another move, and the board is restored.
TEST_F(ThinkingTest, VariationStopsBeforeTheUndoStackOverflows) {
    varno_test::setupFen(START);
    storeLine("g1f3 g8f6 f3g1 f6g8 g1f3");     // the knights' shuffle, stored
    const char* shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    int plies = 0;
    while (plies < UNDO_ENTRIES - 3) play(findMove(shuffle[plies++ % 4]));
    ASSERT_EQ(gamePly(&position), 1021);
    EXPECT_EQ(variationOf(findMove("g8f6")), "...Nf6 512. Ng1");
    EXPECT_EQ(gamePly(&position), 1021);
    takeBack(plies);
}

TEST(ScoreText, MatesAndPawns) {
    struct Case { float score; const char* text; };
    const Case cases[] = {
        {511.0f, " +M02"}, {508.0f, " +M05"}, {-511.0f, " -M01"}, {-510.0f, " -M02"},
        {0.5f, "+0.50"},   {0.35f, "+0.35"},  {-1.2f, "-1.20"},   {0.0f, "+0.00"},
        {128.0f, "+128.00"},
    };
    for (const Case& c : cases) EXPECT_STREQ(scoreText(c.score), c.text) << c.score;
}

namespace {

// Runs fn with standard output going to a scratch file; returns what it wrote.
template <class F>
std::string captureStdout(F fn) {
    fflush(stdout);
    FILE* scratch = tmpfile();
    int saved = dup(1);
    dup2(fileno(scratch), 1);
    fn();
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::string out;
    rewind(scratch);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, scratch)) > 0) out.append(buf, n);
    fclose(scratch);
    return out;
}

std::string readAll(FILE* file) {
    fflush(file);
    rewind(file);
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, file)) > 0) out.append(buf, n);
    return out;
}

class ThinkingLineTest : public ThinkingTest {
protected:
    void SetUp() override {
        ThinkingTest::SetUp();
        savedPost = postEnabled;
        savedLog = gameLogEnabled;
        savedFile = gameLogFile;
        varno_test::setupFen(START);
        head = storeLine("e2e4 e7e5 g1f3");
        mainSearch.moves = 1234000;
        mainSearch.qMoves = 567;
        // 12.31 s ago: the time fields read 1231 (cs) and 12.3 (s) unless
        // the test is held up for tens of milliseconds.
        searchStartTime = clockMicros() - 12310000;
        thinkingStartTime = searchStartTime.load();
    }
    void TearDown() override {
        postEnabled = savedPost;
        gameLogEnabled = savedLog;
        gameLogFile = savedFile;
    }
    bool savedPost = false, savedLog = false;
    FILE* savedFile = nullptr;
    Move head{};
};

// Splits off a time field of the given width at pos and checks it lies in
// [low, high]; returns the line with the field blanked out to "T".
std::string withoutTime(const std::string& line, size_t pos, size_t width, double low,
                        double high) {
    if (line.size() < pos + width) return line;
    double t = std::stod(line.substr(pos, width));
    EXPECT_GE(t, low) << line;
    EXPECT_LE(t, high) << line;
    return line.substr(0, pos) + "T" + line.substr(pos + width);
}

}  // namespace

TEST_F(ThinkingLineTest, XboardLine) {
    postEnabled = true;
    gameLogEnabled = false;
    std::string out = captureStdout([&] { printThinking(head, 0.25f, 2303); });
    EXPECT_EQ(withoutTime(out, 9, 8, 1231, 1240), " 8    25 T      1234567 1. e4 e5 2. Nf3\n");
    EXPECT_EQ(out.substr(9, 4), "    ");

    out = captureStdout([&] { printThinking(head, -1.2f, 16640); });
    EXPECT_EQ(withoutTime(out, 9, 8, 1231, 1240), "65  -120 T      1234567 1. e4 e5 2. Nf3\n");
}

// Mates as GUIs read them: a mate in n moves is 100000 + n, being mated in n
// moves -(100000 + n); the scores next to the mate bound stay centipawns.
TEST_F(ThinkingLineTest, XboardMateScores) {
    postEnabled = true;
    gameLogEnabled = false;
    const struct {
        float score;
        const char* field;
    } cases[] = {
        {512.0f, "100001"}, {511.0f, "100002"}, {500.0f, "100013"},
        {-511.0f, "-100001"}, {-510.0f, "-100002"}, {-512.0f, "-100000"},
        {128.0f, "12800"}, {-128.0f, "-12800"},
    };
    for (const auto& c : cases) {
        std::string out = captureStdout([&] { printThinking(head, c.score, 256); });
        std::string field = c.field;
        size_t width = std::max<size_t>(field.size(), 5);
        std::string expected = " 1 " + std::string(width - field.size(), ' ') + field + " T      1234567 1. e4 e5 2. Nf3\n";
        EXPECT_EQ(withoutTime(out, 4 + width, 8, 1231, 1240), expected) << c.score;
    }
}

// A root without a legal move keeps the score -512: a mate when the side to
// move is in check, a stalemate (0) when it is not.
TEST_F(ThinkingLineTest, XboardScoreOfARootWithoutMoves) {
    postEnabled = true;
    gameLogEnabled = false;
    const struct {
        const char* fen;
        const char* expected;
    } cases[] = {
        {"R5k1/5ppp/8/8/8/8/5PPP/6K1 b - -", " 2 -100000 T            0 ..\n"},
        {"k7/8/1Q6/8/8/8/8/7K b - -", " 2     0 T            0 ..\n"},
    };
    for (const auto& c : cases) {
        varno_test::setupFen(c.fen);
        mainSearch.moves = 0;
        mainSearch.qMoves = 0;
        std::string out = captureStdout([&] { printThinking(Move{}, -512.0f, 512); });
        size_t width = std::string(c.expected).find(" T") - 3;
        EXPECT_EQ(withoutTime(out, 4 + width, 8, 1231, 1240), c.expected) << c.fen;
    }
}

TEST_F(ThinkingLineTest, LogLineWithoutPost) {
    postEnabled = false;
    gameLogEnabled = true;
    gameLogFile = tmpfile();
    std::string out = captureStdout([&] {
        printThinking(head, 0.25f, 2048);
        printThinking(head, 511.0f, 16640);
        printThinking(head, -511.0f, 512);
    });
    EXPECT_EQ(out, "");
    std::string log = readAll(gameLogFile);
    fclose(gameLogFile);
    std::istringstream lines(log);
    std::string l1, l2, l3;
    std::getline(lines, l1);
    std::getline(lines, l2);
    std::getline(lines, l3);
    EXPECT_EQ(withoutTime(l1, 11, 8, 12.3, 12.4), " 8.0 +0.25 T 1. e4 e5 2. Nf3");
    EXPECT_EQ(withoutTime(l2, 11, 8, 12.3, 12.4), "65.0  +M02 T 1. e4 e5 2. Nf3");
    EXPECT_EQ(withoutTime(l3, 11, 8, 12.3, 12.4), " 2.0  -M01 T 1. e4 e5 2. Nf3");
    EXPECT_EQ(l1.substr(11, 4), "    ");
    EXPECT_EQ(log.back(), '\n');
}

TEST_F(ThinkingLineTest, NothingWithPostAndLogOff) {
    postEnabled = false;
    gameLogEnabled = true;
    gameLogFile = nullptr;      // log on but no file open
    std::string out = captureStdout([&] { printThinking(head, 0.25f, 2048); });
    EXPECT_EQ(out, "");

    gameLogEnabled = false;
    gameLogFile = tmpfile();
    printThinking(head, 0.25f, 2048);
    EXPECT_EQ(readAll(gameLogFile), "");
    fclose(gameLogFile);
}
