// Fuzz target: the move-text reader.  The first byte picks a position, the
// rest is the text.  textToMove must only ever answer with a move of the
// list, and the engine's own text of that move must read back as the same
// move.
#include "position/position.h"
#include "search/newgame.h"

#include "fuzz_support.h"

using namespace varno;
using namespace varno_fuzz;

// Positions with castling both ways, en passant, promotions with and without
// capture, pieces that need disambiguation, and a side in check.
static const char* const POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq -",
    "2r5/1P4k1/8/8/8/8/6p1/4K2R w K -",
    "4k3/8/8/1pP5/8/8/8/4K3 w - b6",
    "4k3/8/8/8/3pP3/8/8/4K3 b - e3",
    "4k3/8/8/2p5/1P6/4B3/8/4K3 w - -",
    "4k3/8/8/8/8/5N2/8/RN2K2R w KQ -",
    "1r2k3/P6P/8/8/8/8/p6p/1R2K3 b - -",
    "4k3/8/8/8/8/8/3q4/4K3 w - -",
};
constexpr int POSITION_COUNT = sizeof POSITIONS / sizeof POSITIONS[0];

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    initEngine();
    if (size == 0) return 0;
    static int current = -1;
    const int choice = data[0] % POSITION_COUNT;
    if (choice != current) {
        FUZZ_CHECK(setupGameFromFen(POSITIONS[choice]) == SETUP_OK);
        current = choice;
    }
    const std::string text = inputText(data + 1, size - 1);
    Move found;
    if (textToMove(text.c_str(), &found, rootMoves, rootMovesEnd) != 1) return 0;
    int same = 0;
    for (const Move* m = rootMoves; m != rootMovesEnd; ++m) same += sameMove(*m, found);
    FUZZ_CHECK(same == 1);

    Move again;
    const char* own = moveToText(found);
    FUZZ_CHECK(strlen(own) <= 8);
    FUZZ_CHECK(textToMove(own, &again, rootMoves, rootMovesEnd) == 1);
    FUZZ_CHECK(sameMove(again, found));
    return 0;
}
