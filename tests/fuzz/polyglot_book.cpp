// Fuzz target: the Polyglot book reader.  The input is written to
// "polyglot.bin" and opened as the Polyglot book.  Opening must report the
// file's whole records and trailing bytes; a refused file leaves no book in
// use.  Probing three positions (the start; castling both ways, en passant
// and promotions for White; the same for Black) must give only legal moves
// of the position, each once, leave the position exactly as it was, and the
// weighted pick must return one of the moves of positive weight.
#include "fuzz_support.h"

#include "book/polyglot_book.h"
#include "movegen/movegen.h"
#include "position/position.h"

using namespace varno;
using namespace varno_fuzz;

static const char* const POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6",
    "r3k2r/8/8/8/3pP3/8/6p1/R3K2R b KQkq e3",
};

static bool isLegal(Position* pos, const Move& move) {
    Move list[MAX_MOVES];
    Move* end = generateMoves(pos, list);
    for (const Move* m = list; m != end; ++m)
        if (sameMove(*m, move)) return moveKeepsKingSafe(pos, *m);
    return false;
}

static void probe(Position* pos) {
    PolyglotMove moves[MAX_MOVES];
    const Snapshot before = takeSnapshot(pos);
    const int count = polyglotMoves(pos, moves);
    checkRestored(pos, before);
    FUZZ_CHECK(count >= 0 && count <= MAX_MOVES);
    bool anyWeight = false;
    for (int i = 0; i < count; ++i) {
        FUZZ_CHECK(isLegal(pos, moves[i].move));
        for (int j = 0; j < i; ++j) FUZZ_CHECK(!sameMove(moves[i].move, moves[j].move));
        anyWeight |= moves[i].weight > 0;
    }
    Move chosen{};
    FUZZ_CHECK(choosePolyglotMove(moves, count, &chosen) == anyWeight);
    if (!anyWeight) return;
    bool listed = false;
    for (int i = 0; i < count; ++i) listed |= sameMove(moves[i].move, chosen) && moves[i].weight > 0;
    FUZZ_CHECK(listed);
    checkRestored(pos, before);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    initEngine();
    seedPolyglotRandom(size);
    FILE* file = fopen("polyglot.bin", "wb");
    FUZZ_CHECK(file != nullptr);
    FUZZ_CHECK(fwrite(data, 1, size, file) == size);
    fclose(file);

    const PolyglotStatus status = openPolyglotBook("polyglot.bin");
    FUZZ_CHECK(status.result == PolyglotResult::OK || status.result == PolyglotResult::EMPTY ||
               status.result == PolyglotResult::UNSORTED);
    FUZZ_CHECK(status.entries == static_cast<int64_t>(size / 16));
    FUZZ_CHECK(status.trailingBytes == static_cast<int64_t>(size % 16));
    FUZZ_CHECK(polyglotBookInUse() == (status.result == PolyglotResult::OK));
    if (!polyglotBookInUse()) return 0;
    for (const char* fen : POSITIONS) {
        FUZZ_CHECK(setupFromFen(fen) == SETUP_OK);
        probe(&position);
    }
    closePolyglotBook();
    return 0;
}
