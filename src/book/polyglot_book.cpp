// Polyglot books: opening the file, finding a position's entries, turning
// them into legal moves of the engine and the weighted random pick.
//
// The file stays open while it is in use and is read with pread, a record
// or a block at a time: a probe is one binary search, about 30 reads of 16
// bytes for the largest books, once per search.  The main thread opens and
// closes it only while the search thread is idle; the search thread reads it
// at the start of its searches.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "book/polyglot_book.h"
#include "book/polyglot_key.h"
#include "movegen/movegen.h"
#include "position/position.h"
#include "position/split_mix.h"

namespace varno {

namespace {

constexpr int RECORD_BYTES = 16;

struct PolyglotEntry {
    uint64_t key;
    uint16_t move;
    uint16_t weight;
};

struct PolyglotBook {
    int fd = -1;
    int64_t entryCount = 0;
};
PolyglotBook polyglotBook;

uint64_t bigEndian(const unsigned char* bytes, int count) {
    uint64_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
    return value;
}

PolyglotEntry decodeEntry(const unsigned char* record) {
    // Bytes 12..15, the learning data, are not used.
    return PolyglotEntry{bigEndian(record, 8), static_cast<uint16_t>(bigEndian(record + 8, 2)),
                         static_cast<uint16_t>(bigEndian(record + 10, 2))};
}

// Reads exactly count bytes at offset; false on an error or an early end
// (a file that shrank while in use).
bool readAt(int fd, void* buffer, size_t count, int64_t offset) {
    char* at = static_cast<char*>(buffer);
    while (count > 0) {
        ssize_t n = pread(fd, at, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        count -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

bool readKey(int64_t index, uint64_t* key) {
    unsigned char record[RECORD_BYTES];
    if (!readAt(polyglotBook.fd, record, sizeof record, index * RECORD_BYTES)) return false;
    *key = bigEndian(record, 8);
    return true;
}

// Every key at least the one before: the whole file once, a block at a
// time, when it holds at most WHOLE_CHECK_RECORDS records.  A larger file
// (no real book is that large) is checked in CHECK_SAMPLES blocks spread
// evenly over it, its first and last block among them, so that opening it
// reads a few MBytes instead of all of it: each block in order, and each
// block's first key at least the last key of the block before.  A disorder
// the samples miss only makes some lookups miss, as any unsorted file
// would.
constexpr int64_t CHECK_BLOCK_RECORDS = 4096;
constexpr int64_t WHOLE_CHECK_RECORDS = int64_t{1} << 22;     // 64 MiB
constexpr int64_t CHECK_SAMPLES = 256;

// Checks the count records from first on, after a key of previous.
PolyglotResult checkBlock(int fd, int64_t first, int64_t count, uint64_t* previous) {
    unsigned char block[CHECK_BLOCK_RECORDS * RECORD_BYTES];
    if (!readAt(fd, block, static_cast<size_t>(count * RECORD_BYTES), first * RECORD_BYTES))
        return PolyglotResult::CANNOT_READ;
    for (int64_t i = 0; i < count; ++i) {
        const uint64_t key = bigEndian(block + i * RECORD_BYTES, 8);
        if (key < *previous) return PolyglotResult::UNSORTED;
        *previous = key;
    }
    return PolyglotResult::OK;
}

PolyglotResult checkSorted(int fd, int64_t entries) {
    uint64_t previous = 0;
    if (entries <= WHOLE_CHECK_RECORDS) {
        for (int64_t first = 0; first < entries; first += CHECK_BLOCK_RECORDS) {
            const int64_t count = std::min(entries - first, CHECK_BLOCK_RECORDS);
            const PolyglotResult result = checkBlock(fd, first, count, &previous);
            if (result != PolyglotResult::OK) return result;
        }
        return PolyglotResult::OK;
    }
    const int64_t lastStart = entries - CHECK_BLOCK_RECORDS;
    for (int64_t sample = 0; sample < CHECK_SAMPLES; ++sample) {
        const int64_t first = lastStart / (CHECK_SAMPLES - 1) * sample +
                              lastStart % (CHECK_SAMPLES - 1) * sample / (CHECK_SAMPLES - 1);
        const PolyglotResult result = checkBlock(fd, first, CHECK_BLOCK_RECORDS, &previous);
        if (result != PolyglotResult::OK) return result;
    }
    return PolyglotResult::OK;
}

// Index of the first record whose key is not below key (entryCount if none);
// -1 when the file cannot be read.
int64_t firstAtOrAbove(uint64_t key) {
    int64_t lo = 0, hi = polyglotBook.entryCount;
    while (lo < hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        uint64_t found;
        if (!readKey(mid, &found)) return -1;
        if (found < key) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

// The position's entries, at most POLYGLOT_ENTRIES_PER_KEY of them.
int readEntries(uint64_t key, PolyglotEntry* out) {
    const int64_t first = firstAtOrAbove(key);
    if (first < 0) return 0;
    int64_t available = polyglotBook.entryCount - first;
    if (available > POLYGLOT_ENTRIES_PER_KEY) available = POLYGLOT_ENTRIES_PER_KEY;
    unsigned char block[POLYGLOT_ENTRIES_PER_KEY * RECORD_BYTES];
    if (available <= 0 ||
        !readAt(polyglotBook.fd, block, static_cast<size_t>(available * RECORD_BYTES), first * RECORD_BYTES))
        return 0;
    int count = 0;
    while (count < available) {
        const PolyglotEntry entry = decodeEntry(block + count * RECORD_BYTES);
        if (entry.key != key) break;
        out[count++] = entry;
    }
    return count;
}

// --- Moves ---------------------------------------------------------------------

// Promotion field of a Polyglot move: 0 none, 1 knight, 2 bishop, 3 rook,
// 4 queen; 5..7 are no promotion at all.
constexpr uint8_t PROMOTION_KIND[5] = {KIND_NORMAL, KIND_PROMO_KNIGHT, KIND_PROMO_BISHOP, KIND_PROMO_ROOK,
                                       KIND_PROMO_QUEEN};

bool isPromotion(int kind) {
    return kind == KIND_PROMO_QUEEN || kind == KIND_PROMO_KNIGHT || kind == KIND_PROMO_BISHOP ||
           kind == KIND_PROMO_ROOK;
}

// A Polyglot square is 8 * rank + file.
int squareOfPolyglot(int square) { return squareCode(square & 7, square >> 3); }

// The generated move an entry names; false when it names none.  Polyglot
// writes castling as the king taking its own rook (e1h1, e1a1, e8h8, e8a8).
bool findMove(Position* pos, uint16_t bookMove, const Move* first, const Move* end, Move* out) {
    const int promotion = (bookMove >> 12) & 7;
    if (promotion > 4) return false;
    const int from = squareOfPolyglot((bookMove >> 6) & 63);
    int to = squareOfPolyglot(bookMove & 63);
    const int side = pos->sideToMove;
    const int homeRank = side > 0 ? 0 : 7;
    if (from == squareCode(4, homeRank) && pieceAt(pos, from) == side * KING &&
        pieceAt(pos, to) == side * ROOK) {
        if (to == squareCode(7, homeRank)) to = squareCode(6, homeRank);
        else if (to == squareCode(0, homeRank)) to = squareCode(2, homeRank);
    }
    for (const Move* m = first; m < end; ++m) {
        if (m->from != from || m->to != to) continue;
        const bool matches = promotion == 0 ? !isPromotion(m->kind) : m->kind == PROMOTION_KIND[promotion];
        if (matches) {
            *out = *m;
            return true;
        }
    }
    return false;
}

// --- The pick's generator --------------------------------------------------------

SplitMix64 pickRandom = {0};
bool pickSeeded = false;

// Uniform in [0, n), n > 0: values below 2^64 mod n are drawn again, so that
// no remainder is more likely than another.
uint64_t randomBelow(uint64_t n) {
    const uint64_t threshold = (0 - n) % n;
    uint64_t r;
    do r = nextRandom(&pickRandom);
    while (r < threshold);
    return r % n;
}

void seedFromClock() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    seedPolyglotRandom((static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec)) ^
                       (static_cast<uint64_t>(getpid()) << 40));
}

}  // namespace

// --- The book in use ----------------------------------------------------------------

void closePolyglotBook() {
    if (polyglotBook.fd >= 0) close(polyglotBook.fd);
    polyglotBook = PolyglotBook{};
}

bool polyglotBookInUse() { return polyglotBook.fd >= 0; }

PolyglotStatus openPolyglotBook(const char* path) {
    closePolyglotBook();
    PolyglotStatus status{PolyglotResult::OK, 0, 0};
    if (std::strlen(path) >= static_cast<size_t>(POLYGLOT_PATH_ROOM)) {
        status.result = PolyglotResult::NAME_TOO_LONG;
        return status;
    }
    // Not blocking: opening a named pipe would wait for a writer.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        status.result = PolyglotResult::CANNOT_OPEN;
        return status;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        status.result = PolyglotResult::NOT_A_FILE;
        return status;
    }
    status.entries = static_cast<int64_t>(info.st_size) / RECORD_BYTES;
    status.trailingBytes = static_cast<int64_t>(info.st_size) % RECORD_BYTES;
    status.result = status.entries == 0 ? PolyglotResult::EMPTY : checkSorted(fd, status.entries);
    if (status.result != PolyglotResult::OK) {
        close(fd);
        return status;
    }
    polyglotBook.fd = fd;
    polyglotBook.entryCount = status.entries;
    return status;
}

int polyglotMoves(Position* pos, PolyglotMove* out) {
    if (!polyglotBookInUse()) return 0;
    PolyglotEntry entries[POLYGLOT_ENTRIES_PER_KEY];
    const int entryCount = readEntries(polyglotKey(pos), entries);
    if (entryCount == 0) return 0;
    // As in the own book's probe: stale check marks must not flag a move.
    pos->whiteCheckStamp = 1;
    pos->blackCheckStamp = 1;
    Move list[MAX_MOVES];
    Move* end = generateMoves(pos, list);
    int count = 0;
    for (int i = 0; i < entryCount; ++i) {
        Move move;
        if (!findMove(pos, entries[i].move, list, end, &move) || !moveKeepsKingSafe(pos, move)) continue;
        int k = 0;
        while (k < count && !sameMove(out[k].move, move)) ++k;
        if (k == count) out[count++] = PolyglotMove{move, 0};
        out[k].weight += entries[i].weight;
    }
    return count;
}

void seedPolyglotRandom(uint64_t seed) {
    pickRandom.state = seed;
    pickSeeded = true;
}

bool choosePolyglotMove(const PolyglotMove* moves, int count, Move* out) {
    uint64_t total = 0;
    for (int i = 0; i < count; ++i) total += moves[i].weight;
    if (total == 0) return false;
    if (!pickSeeded) seedFromClock();
    uint64_t r = randomBelow(total);
    for (int i = 0; i < count; ++i) {
        if (r < moves[i].weight) {
            *out = moves[i].move;
            return true;
        }
        r -= moves[i].weight;
    }
    return false;    // not reached: r < total
}

bool polyglotHasMove(Position* pos) {
    PolyglotMove moves[MAX_MOVES];
    const int count = polyglotMoves(pos, moves);
    for (int i = 0; i < count; ++i)
        if (moves[i].weight > 0) return true;
    return false;
}

}  // namespace varno
