// The book file: loading "openings.bin", its sort order, key lookup and
// writing book records.
#include <bit>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "book/book_file.h"
#include "position/relaxed_atomic.h"

namespace varno {

BookEntry* book = nullptr;
int64_t bookCount = 0;
RelaxedAtomic<bool> bookDisabled = false;

static bool bookLoaded = false;

// The files are little-endian; on a big-endian host every 32-bit word of a
// record is swapped on the way in and out.
static uint32_t swapWord(uint32_t w) {
    return (w >> 24) | ((w >> 8) & 0xFF00u) | ((w << 8) & 0xFF0000u) | (w << 24);
}
[[maybe_unused]] static void swapEntry(BookEntry* e) {
    e->keyLow = swapWord(e->keyLow);
    e->keyHigh = swapWord(e->keyHigh);
    e->score = std::bit_cast<float>(swapWord(std::bit_cast<uint32_t>(e->score)));
    e->reserved = swapWord(e->reserved);
}

bool readBookFile(const char* path, BookEntry** entries, int64_t* count) {
    *entries = nullptr;
    *count = 0;
    FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    struct stat info;
    if (fstat(fileno(file), &info) != 0) {
        std::fclose(file);
        return false;
    }
    int64_t n = static_cast<int64_t>(info.st_size) / 16;    // a trailing part is ignored
    BookEntry* data = static_cast<BookEntry*>(std::malloc(n > 0 ? n * sizeof(BookEntry) : 1));
    bool whole = data && std::fread(data, sizeof(BookEntry), n, file) == static_cast<size_t>(n);
    std::fclose(file);
    if (!whole) {
        // A file that shrank or failed while being read would give a book of
        // garbage entries: treat it as no book at all.
        std::free(data);
        return false;
    }
    if constexpr (std::endian::native == std::endian::big)
        for (int64_t i = 0; i < n; ++i) swapEntry(&data[i]);
    *entries = data;
    *count = n;
    return true;
}

bool writeBookFile(FILE* file, const BookEntry* entries, int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        BookEntry e = entries[i];
        e.reserved = 0;
        if constexpr (std::endian::native == std::endian::big) swapEntry(&e);
        if (std::fwrite(&e, sizeof e, 1, file) != 1) return false;
    }
    return true;
}

// The installed book: ../share/varno/openings.bin from the folder of the
// running binary, so that an installed engine has its book in whatever
// working directory a GUI starts it.  False when the binary's path cannot
// be read or the name would not fit.
static bool installedBookPath(char* path, size_t room) {
    char exe[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length <= 0) return false;
    exe[length] = '\0';
    char* slash = std::strrchr(exe, '/');
    if (slash == nullptr) return false;
    *slash = '\0';
    int written = std::snprintf(path, room, "%s/%s/%s", exe, INSTALLED_BOOK_FOLDER, BOOK_FILE_NAME);
    return written > 0 && static_cast<size_t>(written) < room;
}

// "openings.bin" in the working directory is the book, whatever it holds;
// only when there is none there is the installed one read.
void loadBook() {
    if (bookLoaded) return;
    bookLoaded = true;
    // Nothing is reported: a missing or unreadable book is an empty one.
    const char* path = BOOK_FILE_NAME;
    char installed[PATH_MAX];
    struct stat info;
    if (lstat(BOOK_FILE_NAME, &info) != 0 && installedBookPath(installed, sizeof installed))
        path = installed;
    readBookFile(path, &book, &bookCount);
}

void forgetBook() {
    std::free(book);
    book = nullptr;
    bookCount = 0;
    bookLoaded = false;
}

int compareBookEntries(const void* a, const void* b) {
    uint64_t ka = entryKey(*static_cast<const BookEntry*>(a));
    uint64_t kb = entryKey(*static_cast<const BookEntry*>(b));
    return ka < kb ? -1 : ka > kb ? 1 : 0;
}

const BookEntry* findBookEntry(uint64_t key) {
    int64_t lo = 0, hi = bookCount - 1;
    while (lo <= hi) {
        int64_t mid = (lo + hi) / 2;
        uint64_t k = entryKey(book[mid]);
        if (key == k) return &book[mid];
        if (key < k) hi = mid - 1;
        else lo = mid + 1;
    }
    return nullptr;
}

}  // namespace varno
