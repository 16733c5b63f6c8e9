// Fuzz target: the book loader.  The input is written to "openings.bin" in
// the working directory and loaded; the loaded entries must be the file's
// whole records, and probing and choosing from the book must stay within
// the book's moves and end, whatever the keys and scores (NaN and infinite
// scores included).
#include "fuzz_support.h"

#include "book/book.h"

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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    initEngine();
    FILE* file = fopen(BOOK_FILE_NAME, "wb");
    FUZZ_CHECK(file != nullptr);
    FUZZ_CHECK(fwrite(data, 1, size, file) == size);
    fclose(file);

    forgetBook();
    loadBook();
    FUZZ_CHECK(bookCount == static_cast<int64_t>(size / 16));
    FUZZ_CHECK(bookCount == 0 || memcmp(book, data, static_cast<size_t>(bookCount) * 16) == 0);

    setupStartPosition();
    probe(&position);
    Move e4;
    FUZZ_CHECK(textToMove("e2e4", &e4, rootMoves, rootMovesEnd) == 1);
    makeMove(&position, e4);
    position.sideToMove = -1;
    repetitionAdd(&position);
    refreshGamePosition();
    probe(&position);
    return 0;
}
