// Bad input, end to end: every case starts the real binary in a directory
// of its own, sends the bad input and compares the whole reply byte for
// byte; then the engine must still answer "ping" and play a legal move (the
// move is checked against the moves worked out by hand for the position),
// answer "ping" again and end with status 0 on "quit".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "book/book_file.h"
#include "position/position.h"
#include "search/newgame.h"
#include "test_support.h"

namespace {

using namespace varno_test;
namespace fs = std::filesystem;

// How the engine shows it still plays after the bad input.
enum class Then {
    NewGame,        // "new", 1. f3 e5 2. g4 in force mode, "go": mate in one
    NewGameAsSet,   // "new", "go" under the time control the input set
    Here,           // a fast time control, "go" in the position the input set up
    BookE4,         // as NewGame, and the book's only move e2e4 is played
};

struct BadInput {
    std::string name;
    std::string input;             // sent after start-up
    std::string reply;             // everything the input prints
    Then then = Then::NewGame;
    std::string legal;             // Then::Here: the legal moves, blank-separated
    std::string args;              // command-line arguments
    std::string startReply = "\n"; // what the command line prints
    void (*prepare)(const fs::path& dir) = nullptr;   // files in the working directory
    bool heavy = false;            // needs gigabytes: not under ThreadSanitizer
};

// A case with the fields that most cases need; the rest are set by hand.
BadInput bad(const std::string& name, const std::string& input, const std::string& reply,
             Then then = Then::NewGame, const std::string& legal = "") {
    BadInput c;
    c.name = name;
    c.input = input;
    c.reply = reply;
    c.then = then;
    c.legal = legal;
    return c;
}

// gtest prints a case by its name.
std::ostream& operator<<(std::ostream& out, const BadInput& c) { return out << c.name; }

const char* const START_MOVES =
    "a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 "
    "h2h3 h2h4 b1a3 b1c3 g1f3 g1h3";
const char* const KINGS_FEN = "4k3/8/8/8/8/8/8/4K3 w - -";
const char* const KING_E1_MOVES = "e1d1 e1d2 e1e2 e1f2 e1f1";
const char* const ILLEGAL = "tellusererror Illegal position\n";

// Replies as the interpreter prints them (its own newline included).
std::string illegalMove(const std::string& text) { return "\n\nillegal move: " + text + "\n"; }
std::string unknownCommand(const std::string& word) { return "\n\nError (unknown command): " + word + "\n"; }
std::string usage(const std::string& text) { return "\n\nusage: " + text + "\n\n"; }
std::string pong(const std::string& text) { return "\n\npong " + text + "\n"; }
std::string xs(size_t n) { return std::string(n, 'x'); }
// The interpreter's newline for "new", then the reply of the next line.
std::string afterNew(const std::string& reply) {
    std::string out = "\n";
    out += reply;
    return out;
}

constexpr const char* HUGE = "9223372036854775808";   // 2^63

// --- Files the cases put in the working directory ---------------------------

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string bookBytes(const std::vector<varno::BookEntry>& entries) {
    return std::string(reinterpret_cast<const char*>(entries.data()),
                       entries.size() * sizeof(varno::BookEntry));
}

// Book entries of the positions after each of White's first moves (and,
// for e2e4 only, after that move alone), keyed as the book file needs.
varno::BookEntry entryAfter(const char* moveText, float score) {
    setupFen(varno::START_FEN);
    varno::Move move;
    EXPECT_EQ(varno::textToMove(moveText, &move, varno::rootMoves, varno::rootMovesEnd), 1);
    varno::makeMove(&varno::position, move);
    varno::BookEntry entry = varno::makeBookEntry(varno::bookKey(&varno::position, 1), score);
    varno::unmakeMove(&varno::position);
    return entry;
}

void truncatedBook(const fs::path& dir) {
    // One whole record, then seven bytes of a second one, which are ignored.
    writeFile(dir / "openings.bin", bookBytes({entryAfter("e2e4", 0.5f)}) + "\x01\x02\x03\x04\x05\x06\x07");
}

void emptyBook(const fs::path& dir) { writeFile(dir / "openings.bin", ""); }

void unsortedBook(const fs::path& dir) {
    std::vector<varno::BookEntry> entries;
    for (const char* m : {"e2e4", "d2d4", "c2c4", "g1f3", "b1c3", "a2a3", "h2h4"})
        entries.push_back(entryAfter(m, 0.1f));
    std::sort(entries.begin(), entries.end(), [](const varno::BookEntry& a, const varno::BookEntry& b) {
        return varno::entryKey(a) > varno::entryKey(b);
    });
    writeFile(dir / "openings.bin", bookBytes(entries));
}

void sparseBook(const fs::path& dir) {
    // 1 GiB of zero records without using the disk.
    const fs::path path = dir / "openings.bin";
    writeFile(path, "");
    fs::resize_file(path, 1ull << 30);
}

// Polyglot book records (big-endian key, move, weight, learn) for the start
// position, whose Polyglot key is 463b96181691fc9c.
constexpr uint64_t START_POLYGLOT_KEY = 0x463b96181691fc9cull;
std::string polyglotRecord(uint64_t key, const char* move, uint16_t weight) {
    const int from = (move[1] - '1') * 8 + (move[0] - 'a'), to = (move[3] - '1') * 8 + (move[2] - 'a');
    const uint16_t code = static_cast<uint16_t>((from << 6) | to);
    std::string bytes;
    for (int i = 7; i >= 0; --i) bytes += static_cast<char>(key >> (8 * i));
    for (uint16_t half : {code, weight}) {
        bytes += static_cast<char>(half >> 8);
        bytes += static_cast<char>(half);
    }
    return bytes + std::string(4, '\0');
}

void polyglotPartial(const fs::path& dir) {
    writeFile(dir / "partial.bin", polyglotRecord(START_POLYGLOT_KEY, "e2e4", 1) + "\x01\x02\x03\x04\x05\x06\x07");
}
void polyglotEmpty(const fs::path& dir) { writeFile(dir / "empty.bin", ""); }
void polyglotShort(const fs::path& dir) { writeFile(dir / "short.bin", "not a book"); }
void polyglotUnsorted(const fs::path& dir) {
    writeFile(dir / "unsorted.bin", polyglotRecord(START_POLYGLOT_KEY + 1, "e2e4", 1) +
                                        polyglotRecord(START_POLYGLOT_KEY, "e2e4", 1));
}
// Entries for the start position that name no legal move: moves of empty
// squares, of Black, a pawn three squares, castling that is not there.
void polyglotIllegal(const fs::path& dir) {
    std::string bytes;
    for (const char* move : {"e3e4", "e7e5", "e2e5", "e1h1", "a1a8", "h8h8"})
        bytes += polyglotRecord(START_POLYGLOT_KEY, move, 100);
    writeFile(dir / "illegal.bin", bytes);
}
void polyglotPipe(const fs::path& dir) { mkfifo((dir / "pipe.bin").c_str(), 0644); }
void polyglotSparse(const fs::path& dir) {
    // 1 GiB of zero records (all keys 0, so sorted) without using the disk.
    const fs::path path = dir / "sparse.bin";
    writeFile(path, "");
    fs::resize_file(path, 1ull << 30);
}

const char* const TEST_SUITE_LINES[] = {
    "\n",
    "not an epd line id junk; c0 x;\n",
    "4k3/8/8/8/8/8/8/4K3 w - - bm Kd1; id kings; c0 fine;\n",
};

void testSuite(const fs::path& dir) {
    std::string text;
    for (const char* line : TEST_SUITE_LINES) text += line;
    // Longer than the 1023 characters a line is read in: the rest is read as
    // further lines, and only the third piece holds the id.
    text += xs(2500) + " id long; c0 over;\n";
    writeFile(dir / "testsuite.epd", text);
}

// all.epd: an empty line, a line longer than the 498 characters read at a
// time (read as two), a line that is no EPD, and a real position.
constexpr int ALL_EPD_READS = 5;
void allEpd(const fs::path& dir) {
    writeFile(dir / "all.epd", "\n" + std::string(600, '8') + "\nnot an epd line at all\n" +
                                   "4k3/8/8/8/8/8/8/R3K3 w - - bm Ra8+; id rook; c0 mate;\n");
}

void directoryInTheWay(const fs::path& dir, const char* name) { fs::create_directory(dir / name); }
void polyglotDirectory(const fs::path& dir) { directoryInTheWay(dir, "folder.bin"); }
void evalCsvBlocked(const fs::path& dir) { directoryInTheWay(dir, "eval.csv"); }
void openingsTmpBlocked(const fs::path& dir) { directoryInTheWay(dir, "openings.tmp"); }
void firstLogBlocked(const fs::path& dir) { directoryInTheWay(dir, "varno0000.log"); }
void logUncreatable(const fs::path& dir) {
    // Opening it for reading fails (so the name counts as free) and so does
    // creating it: the link points into a directory that does not exist.
    fs::create_symlink("missing-directory/varno0000.log", dir / "varno0000.log");
}

// --- Table sizes as the sizing gives them ------------------------------------

uint64_t physicalMemory() {
    return static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) * static_cast<uint64_t>(sysconf(_SC_PHYS_PAGES));
}

// The reply numbers for the largest request (4 GiB - 1 bytes, capped by
// physical memory): MBytes and k entries.
std::string hugeTableReply(const char* format, uint64_t entrySize) {
    uint64_t bytes = std::min<uint64_t>(4294967295u, physicalMemory());
    uint64_t entries = 1;
    while (entries * 2 <= bytes / entrySize) entries *= 2;
    char text[200];
    snprintf(text, sizeof text, format, static_cast<int>((entries * entrySize) >> 20),
             static_cast<int>(entries >> 10));
    return std::string("\n") + text;
}

// --- The table -----------------------------------------------------------------

std::vector<BadInput> lineCases() {
    std::vector<BadInput> c;
    c.push_back(bad("empty_line", "\n", "\n"));
    // 253 characters: the newline is stored as the 254th and stays in the line.
    c.push_back(bad("line_253", "ping " + xs(248) + "\n", pong(xs(248) + "\n")));
    // 254 characters are run at once; the newline then ends an empty line.
    c.push_back(bad("line_254", "ping " + xs(249) + "\n", pong(xs(249)) + "\n"));
    c.push_back(bad("line_255", "ping " + xs(250) + "\n", pong(xs(249)) + unknownCommand("x")));
    {
        // 5,000 characters: run in pieces of 254.
        std::string reply = pong(xs(249));
        for (int i = 0; i < 18; i++) reply += unknownCommand(xs(254));
        reply += unknownCommand(xs(174));
        c.push_back(bad("line_5000", "ping " + xs(4995) + "\n", reply));
    }
    c.push_back(bad("binary_bytes", "\x01\x02\x7f\x80\xfe\xff\n", unknownCommand("\x01\x02\x7f\x80\xfe\xff")));
    c.push_back(bad("binary_word", "\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8\n",
                 unknownCommand("\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8")));
    // A NUL ends the line's text; the rest of the line is dropped.
    c.push_back(bad("nul_inside", std::string("ping 3\0junk\n", 12), pong("3")));
    c.push_back(bad("nul_first", std::string("\0ping 4\n", 8), "\n"));
    // A CR-LF line end ends the line like LF: "new" is the command again.
    c.push_back(bad("crlf", "ping 5\r\nnew\r\n", pong("5") + "\n"));
    // At the length limit too: the CR as the 253rd byte, then as the 254th
    // (the line runs at once, and the LF ends an empty line).
    c.push_back(bad("crlf_253", "ping " + std::string(247, 'a') + "\r\n", pong(std::string(247, 'a'))));
    c.push_back(bad("crlf_254", "ping " + std::string(248, 'a') + "\r\n", pong(std::string(248, 'a')) + "\n"));
    return c;
}

std::vector<BadInput> setboardCases() {
    std::vector<BadInput> c;
    auto refused = [&c](const char* name, const std::string& fen) {
        c.push_back(bad(name, "setboard " + fen + "\n", std::string("\n") + ILLEGAL));
    };
    refused("rank_too_long", "rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    refused("rank_digits_too_long", "4k4/8/8/8/8/8/8/4K3 w - -");
    refused("too_many_ranks", "4k3/8/8/8/8/8/8/8/4K3 w - -");
    refused("sixteen_pawns", "4k3/8/8/8/PPPPPPPP/PPPPPPPP/8/4K3 w - -");
    refused("no_king", "8/8/8/8/8/8/8/4K3 w - -");
    refused("two_kings", "4k3/8/8/8/8/8/8/3KK3 w - -");
    refused("side_not_to_move_in_check", "4k3/8/8/8/8/8/4Q3/4K3 w - -");
    // A character no FEN has, in the board or as the side to move.
    refused("bad_character", "4k3/8/8/8/8/8/8/4K2X w - -");
    refused("bad_side_to_move", "4k3/8/8/8/8/8/8/4K3 x - -");
    // Boards no game reaches.
    refused("rank_too_short", "4k3/8/8/8/8/8/8/4K2 w - -");
    refused("too_few_ranks", "4k3/8/8/8/8/8/4K3 w - -");
    refused("nine_pawns", "4k3/8/8/8/PPPPPPPP/P7/8/4K3 w - -");
    refused("seventeen_men", "rnbqkbnr/ppppp3/P1PPP3/RNBnr3/ppppp3/P1PPP3/RNBQKBNR/8 w - -");
    c.push_back(bad("setboard_alone", "setboard\n", usage("setboard <fen-board-position>")));
    // Rights whose rooks are missing cannot be used; rights whose king is
    // not on e1 are dropped; an en-passant square without its pawn is ignored.
    c.push_back(bad("castling_without_rooks", "setboard 4k3/8/8/8/8/8/8/4K3 w KQkq -\n", "\n", Then::Here,
                 KING_E1_MOVES));
    c.push_back(bad("castling_king_not_home", "setboard 4k3/8/8/8/8/8/P6P/R2K3R w KQ -\n", "\n", Then::Here,
                 "a1b1 a1c1 h1g1 h1f1 h1e1 a2a3 a2a4 h2h3 h2h4 "
                 "d1c1 d1c2 d1d2 d1e2 d1e1"));
    c.push_back(bad("en_passant_without_pawn", "setboard 4k3/8/8/3P4/8/8/8/4K3 w - e6\n", "\n", Then::Here,
                 std::string(KING_E1_MOVES) + " d5d6"));
    {
        // 1,000 characters on one line: the set-up takes the first 254, the
        // rest are words no command knows.
        const std::string head = std::string("setboard ") + KINGS_FEN + " ";
        const std::string line = head + xs(1000 - head.size());
        c.push_back(bad("setboard_1000_line", line + "\n",
                     std::string("\n") + unknownCommand(xs(254)) + unknownCommand(xs(254)) + unknownCommand(xs(238)),
                     Then::Here, KING_E1_MOVES));
    }
    {
        // On the command line the words are not cut: a 1,000-character
        // board field, and a valid position whose text is cut at 1,024.
        BadInput longBoard = bad("setboard_1000_args", "", "");
        std::string board = "4k3";
        while (board.size() < 998) board += "/8";
        longBoard.args = "setboard " + board + " w";
        longBoard.startReply = std::string("\n") + ILLEGAL;
        c.push_back(longBoard);
        BadInput cut = bad("setboard_cut_at_1024_args", "", "", Then::Here, KING_E1_MOVES);
        cut.args = std::string("setboard ") + KINGS_FEN + " 0 " + std::string(2000, '1');
        c.push_back(cut);
    }
    return c;
}

std::vector<BadInput> argumentCases() {
    std::vector<BadInput> c;
    struct Kind { const char* name; std::string argument; };
    const Kind kinds[] = {{"missing", ""}, {"negative", " -5"}, {"huge", std::string(" ") + HUGE},
                          {"not_a_number", " x"}};
    // Per command: the reply for each kind, and how the engine then plays.
    struct Command {
        const char* word;
        std::string replies[4];
        Then then[4];
    };
    const std::string fileMissing = "\nfile testsuite.epd not found\n";
    const Then N = Then::NewGame, S = Then::NewGameAsSet;
    const std::string none = "\n";
    const Command commands[] = {
        {"level", {usage("level <moves> <time> <increment>"), none, none, none}, {N, S, N, S}},
        // A huge "time" without a "level" leaves the engine's own clock at
        // nothing, and "new" forgets the GUI's time: the engine then moves
        // at once, as a clock at nothing asks.
        {"time", {none, none, none, none}, {N, S, S, N}},
        {"sd", {none, "\n\ndepth set to -5\n\n", "\n\ndepth set to 2147483647\n\n", none}, {N, N, N, N}},
        {"st", {none, none, none, none}, {N, S, N, N}},
        {"hash", {usage("hash <hashsize in MByte>"), usage("hash <hashsize in MByte>"),
                  hugeTableReply("\nmain hashtable set to %d MBytes, %d k Entrys\n\n", 12),
                  usage("hash <hashsize in MByte>")}, {N, N, N, N}},
        {"hashp", {usage("hashp <hashsize in MByte>"), usage("hashp <hashsize in MByte>"),
                   hugeTableReply("\npawn hashtable set to %d MBytes, %d k Entrys\n\n", 12),
                   usage("hashp <hashsize in MByte>")}, {N, N, N, N}},
        {"hasha", {usage("hasha <hashsize in MByte>"), usage("hasha <hashsize in MByte>"),
                   hugeTableReply("\npiece hashtables set to %d MBytes, %d k Entrys each\n\n", 8),
                   usage("hasha <hashsize in MByte>")}, {N, N, N, N}},
        {"debug", {"\n\ndebug takes one parameter\n\n", none, none, "\n\ndebug: wrong parameter\n\n"},
         {N, N, N, N}},
        {"test", {"\n\ntest takes one parameter\n\n", fileMissing, fileMissing, fileMissing}, {N, N, N, N}},
        {"perft", {usage("perft <depth>"), usage("perft <depth>"), usage("perft <depth>"),
                   usage("perft <depth>")}, {N, N, N, N}},
        {"divide", {usage("divide <depth>"), usage("divide <depth>"), usage("divide <depth>"),
                    usage("divide <depth>")}, {N, N, N, N}},
    };
    for (const Command& command : commands) {
        for (int k = 0; k < 4; k++) {
            // "level" takes three arguments: each of them bad.
            std::string argument = kinds[k].argument;
            if (command.word == std::string("level")) argument += argument + argument;
            BadInput one = bad(std::string(command.word) + "_" + kinds[k].name,
                         command.word + argument + "\n", command.replies[k], command.then[k]);
            one.heavy = kinds[k].name == std::string("huge") && command.word[0] == 'h';
            c.push_back(one);
        }
    }
    // The smallest sizes: the table keeps its one bucket, the caches one entry.
    c.push_back(bad("hash_smallest", "hash 0.000001\n", "\n\nmain hashtable set to 0 MBytes, 0 k Entrys\n\n"));
    c.push_back(bad("hashp_smallest", "hashp 0.000001\n", "\n\npawn hashtable set to 0 MBytes, 0 k Entrys\n\n"));
    c.push_back(bad("hasha_smallest", "hasha 0.000001\n",
                    "\n\npiece hashtables set to 0 MBytes, 0 k Entrys each\n\n"));
    // A whole search from the start position with all three at their smallest.
    c.push_back(bad("all_tables_smallest", "hash 0.000001\nhashp 0.000001\nhasha 0.000001\nnew\n",
                    "\n\nmain hashtable set to 0 MBytes, 0 k Entrys\n\n"
                    "\n\npawn hashtable set to 0 MBytes, 0 k Entrys\n\n"
                    "\n\npiece hashtables set to 0 MBytes, 0 k Entrys each\n\n\n",
                    Then::Here, START_MOVES));
    // A control of -1 moves: the clock's count of moves to go reaches 0.
    c.push_back(bad("level_minus_one_moves", "level -1 1 0\n", "\n", Then::NewGameAsSet));
    // "level" with some of its three arguments.
    c.push_back(bad("level_one_argument", "level 40\n", usage("level <moves> <time> <increment>")));
    c.push_back(bad("level_two_arguments", "level 40 5\n", usage("level <moves> <time> <increment>")));
    return c;
}

std::vector<BadInput> moveTextCases() {
    std::vector<BadInput> c;
    // From the start position (after "new"), texts that read as moves (a
    // castling form, or a destination square at the end) but name none, of
    // any length; and words that do not read as moves, which are unknown
    // commands.
    const char* const texts[] = {"e5", "OO", "Nd4", "e2e5", "e7e8Q", "O-O-O", "e2e4e5", "Ng1-h4",
                                 "e2-e4-e5", "Nb1xc4+!?", "o-o-o", "h1b"};
    int i = 0;
    for (const char* text : texts) {
        char name[40];
        snprintf(name, sizeof name, "move_text_%zu_%d", strlen(text), i++);
        c.push_back(bad(name, std::string("new\n") + text + "\n", afterNew(illegalMove(text))));
    }
    const char* const others[] = {"e", "x", "exd", "E2E4", "0000", "e2-e4-e", "e9", "i4", "e4k", "O-0"};
    for (const char* word : others) {
        char name[40];
        snprintf(name, sizeof name, "unknown_word_%zu_%d", strlen(word), i++);
        c.push_back(bad(name, std::string("new\n") + word + "\n", afterNew(unknownCommand(word))));
    }
    // Moves that would leave the mover's king in check: a pinned piece, the
    // king stepping along the checking rook's rank, a check ignored.
    const std::string kingOutOfCheck = "e1d2 e1e2 e1f2";
    c.push_back(bad("move_of_a_pinned_piece", "setboard 4r2k/8/8/8/8/8/4B3/4K3 w - -\ne2d3\n",
                    "\n" + illegalMove("e2d3"), Then::Here, "e1d1 e1d2 e1f1 e1f2"));
    c.push_back(bad("king_move_into_check", "setboard 4k3/8/8/8/8/8/8/r3K3 w - -\ne1f1\n",
                    "\n" + illegalMove("e1f1"), Then::Here, kingOutOfCheck));
    c.push_back(bad("check_ignored", "setboard 4k3/8/8/8/8/8/P7/r3K3 w - -\na2a3\n",
                    "\n" + illegalMove("a2a3"), Then::Here, kingOutOfCheck));
    return c;
}

std::vector<BadInput> fileCases() {
    std::vector<BadInput> c;
    BadInput truncated = bad("book_truncated", "", "", Then::BookE4);
    truncated.prepare = truncatedBook;
    c.push_back(truncated);
    BadInput empty = bad("book_empty", "", "");
    empty.prepare = emptyBook;
    c.push_back(empty);
    BadInput unsorted = bad("book_unsorted", "", "");
    unsorted.prepare = unsortedBook;
    c.push_back(unsorted);
    BadInput sparse = bad("book_sparse_1GiB", "", "");
    sparse.prepare = sparseBook;
    sparse.heavy = true;
    c.push_back(sparse);

    // Polyglot books: every refusal is one line and leaves no book in use.
    const std::string refused = ", not using a Polyglot book\n\n";
    struct PolyglotCase {
        const char* name;
        std::string input, reply;
        void (*prepare)(const fs::path&);
        Then then;
    };
    const PolyglotCase polyglot[] = {
        {"polybook_missing", "polybook missing.bin\n", "\n\ncannot open Polyglot book missing.bin" + refused,
         nullptr, Then::NewGame},
        {"polybook_empty", "polybook empty.bin\n", "\n\nPolyglot book empty.bin holds no entry" + refused,
         polyglotEmpty, Then::NewGame},
        {"polybook_no_whole_record", "polybook short.bin\n",
         "\n\nPolyglot book short.bin holds no entry" + refused, polyglotShort, Then::NewGame},
        {"polybook_unsorted", "polybook unsorted.bin\n",
         "\n\nPolyglot book unsorted.bin is not sorted by key" + refused, polyglotUnsorted, Then::NewGame},
        {"polybook_directory", "polybook folder.bin\n", "\n\nPolyglot book folder.bin is no regular file" + refused,
         polyglotDirectory, Then::NewGame},
        {"polybook_named_pipe", "polybook pipe.bin\n", "\n\nPolyglot book pipe.bin is no regular file" + refused,
         polyglotPipe, Then::NewGame},
        // The partial last record is ignored, the whole one played.
        {"polybook_partial_record", "polybook partial.bin\n",
         "\n\nusing Polyglot book partial.bin, 1 entry, the last 7 bytes ignored\n\n", polyglotPartial,
         Then::BookE4},
        // No entry names a legal move: the engine searches the start position.
        {"polybook_illegal_moves", "polybook illegal.bin\nnew\n",
         "\n\nusing Polyglot book illegal.bin, 6 entries\n\n\n", polyglotIllegal, Then::Here},
        {"option_refused_file", "option Polyglot Book=missing.bin\n",
         "\ntellusererror cannot open Polyglot book missing.bin, not using a Polyglot book\n", nullptr,
         Then::NewGame},
        {"option_unknown_name", "option Threads=4\n", "\n\nError (unknown option): option Threads=4\n", nullptr,
         Then::NewGame},
    };
    for (const PolyglotCase& p : polyglot) {
        BadInput one = bad(p.name, p.input, p.reply, p.then, p.then == Then::Here ? START_MOVES : "");
        one.prepare = p.prepare;
        c.push_back(one);
    }
    BadInput sparseBook = bad("polybook_sparse_1GiB", "polybook sparse.bin\n",
                              "\n\nusing Polyglot book sparse.bin, 67108864 entries\n\n");
    sparseBook.prepare = polyglotSparse;
    sparseBook.heavy = true;
    c.push_back(sparseBook);
    // A name longer than any the book takes is refused whole, never cut and opened.
    BadInput longName = bad("polybook_name_too_long_args", "", "");
    longName.args = "polybook " + xs(5000);
    longName.startReply = "\n\nPolyglot book name longer than 4095 bytes" + refused;
    c.push_back(longName);

    BadInput kings = bad("testsuite_position", "test kings\n", "\nposition kings (fine) loaded", Then::Here,
                   KING_E1_MOVES);
    kings.prepare = testSuite;
    c.push_back(kings);
    // Lines that are no position: a new game, and the reply says so.
    BadInput junk = bad("testsuite_not_epd", "test junk\n", "\nposition junk (x) not loaded: illegal position\n");
    junk.prepare = testSuite;
    c.push_back(junk);
    BadInput overlong = bad("testsuite_overlong", "test long\n", "\nposition long (over) not loaded: illegal position\n");
    overlong.prepare = testSuite;
    c.push_back(overlong);
    BadInput absent = bad("testsuite_no_match", "test missing\n", "\nposition missing not found\n");
    absent.prepare = testSuite;
    c.push_back(absent);

    BadInput eval = bad("eval_csv_unwritable", "new\n", "\n");
    eval.prepare = evalCsvBlocked;
    c.push_back(eval);
    BadInput tmp = bad("openings_tmp_unwritable", "new\nminmaxbook\n",
                 "\n\n\nprevious: 0, now 0, endpoints 1\nprevious: 0, now 0\n\ncannot create openings.tmp\n");
    tmp.prepare = openingsTmpBlocked;
    c.push_back(tmp);
    BadInput logDir = bad("game_log_name_taken", "log\n", "\n\nlogging printf on\n\n");
    logDir.prepare = firstLogBlocked;
    c.push_back(logDir);
    BadInput logLink = bad("game_log_uncreatable", "log\n", "\n\nlogging printf on\n\n");
    logLink.prepare = logUncreatable;
    c.push_back(logLink);
    return c;
}

std::vector<BadInput> allCases() {
    std::vector<BadInput> all;
    for (auto part : {lineCases, setboardCases, argumentCases, moveTextCases, fileCases}) {
        std::vector<BadInput> some = part();
        all.insert(all.end(), some.begin(), some.end());
    }
    return all;
}

// --- Running one case ------------------------------------------------------------

std::set<std::string> words(const std::string& text) {
    std::set<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.insert(w);
    return out;
}

// The text of the first "move" line after offset ("+" dropped), "" if none
// arrives within a minute.
std::string awaitMove(EngineProcess* engine, size_t offset) {
    for (int polls = 0; polls < 600; polls++) {
        const size_t at = engine->output.find("\nmove ", offset);
        const size_t end = at == std::string::npos ? at : engine->output.find('\n', at + 6);
        if (end != std::string::npos) {
            std::string move = engine->output.substr(at + 6, end - at - 6);
            while (!move.empty() && move.back() == '+') move.pop_back();
            return move;
        }
        waitForOutput(engine, "\nno such text\n", 0.1);   // reads what arrives meanwhile
    }
    return "";
}

class BadInputTest : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputTest, RepliesThenStillPlays) {
    const BadInput& c = GetParam();
#if defined(__SANITIZE_THREAD__)
    if (c.heavy) GTEST_SKIP() << "gigabyte tables and files are left to the other builds";
#endif
    const fs::path dir = fs::current_path() / ("bad_input_" + c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (c.prepare != nullptr) c.prepare(dir);

    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine, c.args, dir.string()));
    const std::string expected = std::string(BANNER) + c.startReply + c.reply + pong("91");
    sendText(&engine, c.input + "ping 91\n");
    ASSERT_TRUE(waitForOutput(&engine, "pong 91\n", 60.0)) << engine.output;
    EXPECT_EQ(engine.output, expected);

    const size_t offset = engine.output.size();
    // A second for 40 moves, with ten seconds on the GUI's clock: a quick
    // move in every build, the sanitizers' slow ones included.
    const char* fast = "level 40 1 0\ntime 1000\notim 1000\n";
    std::set<std::string> legal = words(START_MOVES);
    switch (c.then) {
    case Then::NewGame:
        // The search ends as soon as it has seen the mate.
        sendText(&engine, "new\nforce\nf2f3\ne7e5\ng2g4\ngo\n");
        legal = {"d8h4"};
        break;
    case Then::NewGameAsSet: sendText(&engine, "new\ngo\n"); break;
    case Then::BookE4:
        sendText(&engine, std::string("new\n") + fast + "go\n");
        legal = {"e2e4"};
        break;
    case Then::Here:
        sendText(&engine, std::string(fast) + "go\n");
        legal = words(c.legal);
        break;
    }
    const std::string move = awaitMove(&engine, offset);
    EXPECT_TRUE(legal.count(move) == 1) << "move \"" << move << "\" after:\n" << engine.output.substr(offset);
    sendText(&engine, "ping 92\n");
    EXPECT_TRUE(waitForOutput(&engine, "\npong 92\n", 60.0)) << engine.output.substr(offset);
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine, 60.0), 0) << engine.output.substr(offset);

    if (c.name == "game_log_name_taken") {
        EXPECT_TRUE(fs::is_regular_file(dir / "varno0001.log"));
    }
    if (c.name == "eval_csv_unwritable") {
        EXPECT_TRUE(fs::is_directory(dir / "eval.csv"));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BadInputTest, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<BadInput>& info) { return info.param.name; });

// all.epd is searched line by line, one ply deep after "sd 512": every piece
// of every line read is set up, and searched when it is a position (the
// other pieces are reported as not loaded); none breaks the engine.
TEST(BadInputFiles, BenchsearchReadsEveryLineOfABadSuite) {
    const fs::path dir = fs::current_path() / "bad_input_all_epd";
    fs::remove_all(dir);
    fs::create_directories(dir);
    allEpd(dir);
    EngineProcess engine;
    ASSERT_TRUE(startEngine(&engine, "", dir.string()));
    sendText(&engine, "sd 512\nbenchsearch\nping 93\n");
    ASSERT_TRUE(waitForOutput(&engine, "\npong 93\n", 120.0)) << engine.output;
    auto count = [&engine](const std::string& text) {
        size_t n = 0;
        for (size_t at = engine.output.find(text); at != std::string::npos; at = engine.output.find(text, at + 1))
            n++;
        return n;
    };
    EXPECT_EQ(count("solution time\n"), 1u) << engine.output;
    EXPECT_EQ(count(": not loaded, illegal position\n\n"), static_cast<size_t>(ALL_EPD_READS - 1)) << engine.output;
    EXPECT_NE(engine.output.find("rook: "), std::string::npos);
    EXPECT_NE(engine.output.find("Mean time (geometric) "), std::string::npos);
    sendText(&engine, "new\nlevel 40 1 0\ntime 1000\ngo\n");
    const std::string move = awaitMove(&engine, engine.output.size());
    EXPECT_EQ(words(START_MOVES).count(move), 1u) << move;
    sendText(&engine, "quit\n");
    EXPECT_EQ(finishEngine(&engine, 60.0), 0);
}

}  // namespace
