// Fuzz target: the book loader.  The input is a book file, held in memory
// (a memfd, read through its /proc path, so that no file is written per
// input) and read by the loader; the loaded entries must be the file's
// whole records, and probing and choosing from the book must stay within
// the book's moves and end, whatever the keys and scores (NaN and infinite
// scores included).
#include "fuzz_support.h"

#include <sys/mman.h>
#include <unistd.h>

#include "book/book_file.h"
#include "book/book_probe.h"
#include "position/position.h"
#include "search/newgame.h"

using namespace varno;
using namespace varno_fuzz;

// The start position, and the position after 1. e4 (Black to move).
static void probe(Position* pos) {
    Move list[MAX_MOVES];
    const Snapshot before = takeSnapshot(pos);
    Move* end = bookMoves(pos, list);
    checkRestored(pos, before);
    FUZZ_CHECK(end >= list && end - list <= MAX_MOVES);
    if (end == list) return;
    const Move chosen = chooseBookMove(list, end);
    bool listed = false;
    for (const Move* m = list; m != end; ++m) listed |= sameMove(*m, chosen);
    FUZZ_CHECK(listed);
}

// The in-memory book file, made once.
static int bookFile() {
    static int fd = -1;
    if (fd < 0) fd = memfd_create("openings.bin", 0);
    FUZZ_CHECK(fd >= 0);
    return fd;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    initEngine();
    const int fd = bookFile();
    FUZZ_CHECK(ftruncate(fd, 0) == 0);
    FUZZ_CHECK(pwrite(fd, data, size, 0) == static_cast<ssize_t>(size));
    char path[64];
    snprintf(path, sizeof path, "/proc/self/fd/%d", fd);

    forgetBook();
    FUZZ_CHECK(readBookFile(path, &book, &bookCount));
    FUZZ_CHECK(bookCount == static_cast<int64_t>(size / 16));
    FUZZ_CHECK(bookCount == 0 || memcmp(book, data, static_cast<size_t>(bookCount) * 16) == 0);

    // The start position (set up once by initEngine, and left as it was by
    // every probe), then the position after 1. e4.
    probe(&position);
    static Move e4{};
    if (isNoMove(e4)) FUZZ_CHECK(textToMove("e2e4", &e4, rootMoves, rootMovesEnd) == 1);
    makeMove(&position, e4);
    position.sideToMove = -1;
    probe(&position);
    position.sideToMove = 1;
    unmakeMove(&position);
    return 0;
}
