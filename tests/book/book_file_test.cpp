// The book file: loading, its byte layout, the sort order and lookups.
#include <sys/stat.h>
#include <unistd.h>

#include "book/book_file.h"


#include "book_test_support.h"

namespace book_test {
namespace {

// A record takes 16 bytes, so 33 bytes make two records and one byte over, which must neither
// count as a third entry nor disturb the first two.
TEST(BookFile, ThirtyThreeBytesHoldTwoEntries) {
    startPosition();
    const uint64_t e4 = keyAfter({"e2e4"});
    const uint64_t d4 = keyAfter({"d2d4"});
    std::string bytes = bookBytes({makeBookEntry(e4, 0.5f), makeBookEntry(d4, -0.25f)});
    useBook(bytes + "x");
    ASSERT_EQ(bookCount, 2);
    EXPECT_EQ(0, std::memcmp(book, bytes.data(), 32));
    std::vector<std::string> moves = bookMoveTexts();
    EXPECT_EQ(moves.size(), 2u);
}

// The count rounds down: 31 bytes are one whole record and 15 bytes of the next. Only the number
// of moves is checked, not which of the two is left.
TEST(BookFile, TrailingPartOfARecordIsIgnored) {
    startPosition();
    const uint64_t e4 = keyAfter({"e2e4"});
    const uint64_t d4 = keyAfter({"d2d4"});
    std::string bytes = bookBytes({makeBookEntry(e4, 0.5f), makeBookEntry(d4, -0.25f)});
    useBook(bytes.substr(0, 31));    // the second record cut short
    ASSERT_EQ(bookCount, 1);
    EXPECT_EQ(bookMoveTexts().size(), 1u);
}

TEST(BookFile, MissingFileIsAnEmptyBook) {
    startPosition();
    unlink(BOOK_FILE_NAME);
    // loadBook does nothing once a book is loaded, so without this the book of an earlier test
    // would still answer.
    forgetBook();
    loadBook();
    EXPECT_EQ(bookCount, 0);
    EXPECT_TRUE(bookMoveTexts().empty());
}

TEST(BookFile, UnreadableFileIsAnEmptyBook) {
    startPosition();
    // mkdir fails if the name is taken, so a book file left by another test has to go first.
    unlink(BOOK_FILE_NAME);
    ASSERT_EQ(mkdir(BOOK_FILE_NAME, 0755), 0);    // opens, but reads nothing
    forgetBook();
    loadBook();
    rmdir(BOOK_FILE_NAME);
    EXPECT_EQ(bookCount, 0);
    EXPECT_TRUE(bookMoveTexts().empty());
}

TEST(BookFile, LoadsOnlyOnce) {
    startPosition();
    useBook({makeBookEntry(keyAfter({"e2e4"}), 0.0f)});
    // A second read would now find no records and drop the count to 0.
    writeFile(BOOK_FILE_NAME, "");
    loadBook();     // already loaded: the changed file takes effect only after a restart
    EXPECT_EQ(bookCount, 1);
}

// An unsorted file is used as it stands: the binary search misses.
TEST(BookFile, UnsortedFileMakesLookupsMiss) {
    startPosition();
    BookEntry a = makeBookEntry(keyAfter({"e2e4"}), 0.0f);
    BookEntry b = makeBookEntry(keyAfter({"d2d4"}), 0.0f);
    // With the larger key at index 0, a search that looks there first hits a at once; b is
    // smaller, so the search turns left, where nothing remains.
    if (compareBookEntries(&a, &b) < 0) std::swap(a, b);    // a has the larger key
    useBook(bookBytes({a, b}, false));
    ASSERT_EQ(bookCount, 2);
    EXPECT_NE(findBookEntry(entryKey(a)), nullptr);
    EXPECT_EQ(findBookEntry(entryKey(b)), nullptr);
    EXPECT_EQ(bookMoveTexts().size(), 1u);
}

TEST(BookFile, RecordLayoutIsLittleEndian) {
    BookEntry e = makeBookEntry(0x0123456789ABCDEFull, 1.5f);
    e.reserved = 77;      // never written as anything but 0
    FILE* f = std::fopen("layout.bin", "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(writeBookFile(f, &e, 1));
    std::fclose(f);
    const std::string bytes = readFile("layout.bin");
    // The key comes low byte first, then 1.5f (0x3FC00000) as 00 00 C0 3F, then four zero bytes
    // where the 77 would otherwise show.
    const unsigned char expected[16] = {0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01,
                                        0x00, 0x00, 0xC0, 0x3F, 0, 0, 0, 0};
    ASSERT_EQ(bytes.size(), 16u);
    EXPECT_EQ(0, std::memcmp(bytes.data(), expected, 16));
}

TEST(BookFile, CompareOrdersByUnsignedKeyHighHalfFirst) {
    struct Case { uint64_t a, b; int expected; };
    const Case cases[] = {
        {0x0000000100000000ull, 0x00000000FFFFFFFFull, 1},     // high half decides
        {0x8000000000000000ull, 0x7FFFFFFFFFFFFFFFull, 1},     // unsigned, not signed
        {0x0000000080000000ull, 0x000000007FFFFFFFull, 1},     // low half unsigned too
        {0x1234ull, 0x1234ull, 0},
        {0x00000000FFFFFFFFull, 0xFFFFFFFF00000000ull, -1},
    };
    for (const Case& c : cases) {
        // The scores differ so that the equal-key case yields 0 only if the score takes no part in
        // the order.
        BookEntry a = makeBookEntry(c.a, 0.0f), b = makeBookEntry(c.b, 9.0f);
        EXPECT_EQ(compareBookEntries(&a, &b), c.expected) << std::hex << c.a << " " << c.b;
        EXPECT_EQ(compareBookEntries(&b, &a), -c.expected);
    }
}

TEST(BookFile, BinarySearchFindsEveryKeyOfASortedBook) {
    std::vector<BookEntry> entries;
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 100; ++i) {
        // A xorshift step never turns a nonzero value into 0, so key 0 stays absent and the key 1
        // added below sorts first, as ~0 sorts last.
        x ^= x << 13; x ^= x >> 7; x ^= x << 17;
        entries.push_back(makeBookEntry(x, static_cast<float>(i)));
    }
    entries.push_back(makeBookEntry(~0ull, 100.0f));
    entries.push_back(makeBookEntry(1ull, 101.0f));
    useBook(entries);
    for (const BookEntry& e : entries) {
        const BookEntry* found = findBookEntry(entryKey(e));
        ASSERT_NE(found, nullptr);
        // Each entry has its own score, so a hit on the wrong record shows here.
        EXPECT_EQ(found->score, e.score);
    }
    // Key 0 lies before the first entry and 2 just above it.
    EXPECT_EQ(findBookEntry(0), nullptr);
    EXPECT_EQ(findBookEntry(2), nullptr);
}

}  // namespace
}  // namespace book_test
