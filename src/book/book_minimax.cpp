// Book minimax: walks every line of the loaded book from the game position,
// has the positions where the book ends searched (by the search its caller
// hands it), backs the values up by negamax and writes the rescored
// positions to "openings.tmp".
#include <algorithm>
#include <cstdlib>

#include "book/book_file.h"
#include "book/book_minimax.h"
#include "book/book_probe.h"
#include "movegen/movegen.h"
#include "position/position.h"
#include "position/units.h"

namespace varno {

// 32 MiB for the whole run, used or not; never cleared, so a second walk in
// the same run finds every position of the first one already scored.
BookEntry positionTable[POSITION_TABLE_SLOTS];
uint32_t positionTableUsed = 0;
int64_t bookOutputRoom = 0;
int bookLeafCount = 0;
bool bookWalkStopped = false;

static bool slotEmpty(const BookEntry* slot) { return slot->keyLow == 0 && slot->keyHigh == 0; }

// The slot holding the key, or the empty slot ending its probe sequence.
// At least one slot is always left empty, so the probe ends.
static BookEntry* tableSlot(uint64_t key) {
    uint32_t i = static_cast<uint32_t>(key) & (POSITION_TABLE_SLOTS - 1);
    while (!slotEmpty(&positionTable[i]) && entryKey(positionTable[i]) != key)
        i = (i + 1) & (POSITION_TABLE_SLOTS - 1);
    return &positionTable[i];
}

// Records the new score of a position whose subtree has been scored.
static void storeScore(uint64_t key, float score, BookEntry* out, int64_t* written) {
    if (positionTableUsed >= POSITION_TABLE_SLOTS - 1) {
        std::printf("\nposition table full, book walk stopped\n");
        bookWalkStopped = true;
        return;
    }
    // Probe again: positions of the subtree may have taken the slot that
    // was empty before the subtree was walked.
    BookEntry* slot = tableSlot(key);
    if (!slotEmpty(slot)) {
        // Written inside its own subtree: the walk came back to the position
        // with another en-passant square, which the repetition table does
        // not see as the same, and scored it there with the line cut short
        // by a repetition.  The value of the whole subtree, which the parent
        // is backed up with, replaces it in the table and in the output.
        slot->score = score;
        for (int64_t i = *written - 1; i >= 0; --i) {
            if (entryKey(out[i]) != key) continue;
            out[i].score = score;
            break;
        }
        return;
    }
    BookEntry entry = makeBookEntry(key, score);
    out[(*written)++] = entry;
    if (key != 0) {                     // a zero key would read as an empty slot
        *slot = entry;
        ++positionTableUsed;
    }
    if (*written >= bookOutputRoom) {
        std::printf("\nbook full\n");
        std::exit(4);
    }
}

static float searchLeaf(Position* pos, int64_t written, BookLeafSearch search) {
    ++bookLeafCount;
    std::printf("\nprevious: %d, now %d, endpoints %d\n", static_cast<int>(bookCount),
                static_cast<int>(written), bookLeafCount);
    return search(pos);
}

// Value of the book move just made by mover, from the mover's point of view.
static float scoreBookMove(Position* pos, int mover, BookEntry* out, int64_t* written,
                           BookLeafSearch search) {
    uint64_t key = bookKey(pos, mover);
    const BookEntry* known = tableSlot(key);
    if (!slotEmpty(known)) return known->score;    // a transposition: scored before
    // The repetition table holds the game's positions with the side to move
    // in their slot choice, so probe it that way too.
    pos->sideToMove = -mover;
    float value = 0.0f;                            // a repetition is a draw
    if (!repetitionAdd(pos)) {
        value = -bookMinimax(pos, out, written, search);
        if (!bookWalkStopped) storeScore(key, value, out, written);
        repetitionRemove(pos);
    }
    pos->sideToMove = mover;
    return value;
}

float bookMinimax(Position* pos, BookEntry* out, int64_t* written, BookLeafSearch search) {
    loadBook();
    Move list[MAX_MOVES];
    Move* end = bookMoves(pos, list);
    if (end == list) return searchLeaf(pos, *written, search);
    float value = -MATE_BOUND;
    for (Move* m = list; m < end && !bookWalkStopped; ++m) {
        int mover = pos->sideToMove;
        makeMove(pos, *m);
        if (!kingAttacked(pos, mover)) value = std::max(value, scoreBookMove(pos, mover, out, written, search));
        unmakeMove(pos);
    }
    return value;
}

static void writeRewrittenBook(BookEntry* out, int64_t written) {
    std::qsort(out, written, sizeof(BookEntry), compareBookEntries);
    FILE* file = std::fopen(REWRITTEN_BOOK_FILE_NAME, "wb");
    if (!file) {
        std::printf("\ncannot create %s\n", REWRITTEN_BOOK_FILE_NAME);
        return;
    }
    bool ok = writeBookFile(file, out, written);
    if (std::fclose(file) != 0) ok = false;
    if (!ok) std::printf("\nerror writing %s\n", REWRITTEN_BOOK_FILE_NAME);
}

void rewriteBook(BookLeafSearch search) {
    loadBook();
    bookOutputRoom = 2 * bookCount;
    BookEntry* out = static_cast<BookEntry*>(std::malloc((bookOutputRoom + 1) * sizeof(BookEntry)));
    if (!out) {
        std::printf("\nminmaxbook: out of memory\n");
        return;
    }
    int64_t written = 0;
    bookLeafCount = 0;
    bookWalkStopped = false;
    bookMinimax(&position, &out[0], &written, search);
    if (!bookWalkStopped) {
        std::printf("previous: %d, now %d\n", static_cast<int>(bookCount), static_cast<int>(written));
        writeRewrittenBook(out, written);
    }
    std::free(out);
}

}  // namespace varno
