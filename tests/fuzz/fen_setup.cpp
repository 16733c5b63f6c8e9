// Fuzz target: FEN set-up.  Whatever the text, setupGameFromFen leaves a
// sound position (a refused text gives the new game), and every move and
// reply generated from it makes and unmakes exactly.  A two-ply search
// then runs on it, which reaches the evaluation and the search with every
// position the set-up accepts.
#include "fuzz_support.h"

using namespace varno;
using namespace varno_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    initEngine();
    static uint64_t startKey = 0;
    if (startKey == 0) {
        setupStartPosition();
        startKey = position.keys.hashKey;
    }
    const std::string text = inputText(data, size);
    const int result = setupGameFromFen(text.c_str());
    Position* pos = &position;
    FUZZ_CHECK(result == SETUP_OK || result == SETUP_BAD_CHARACTER || result == SETUP_ILLEGAL);
    checkPositionSound(pos);
    FUZZ_CHECK(pos->undoTop == pos->undoStack && pos->halfmoveClock == 0);
    if (result != SETUP_OK) {
        FUZZ_CHECK(pos->keys.hashKey == startKey && pos->sideToMove == 1 && pos->castling == 15);
    }
    // Rights and the en-passant square are kept only where the board has
    // the king and the pawn they need.
    if (pos->castling & 3) FUZZ_CHECK(pieceAt(pos, squareCode(4, 0)) == KING);
    if (pos->castling & 12) FUZZ_CHECK(pieceAt(pos, squareCode(4, 7)) == -KING);
    if (pos->epSquare != 0) FUZZ_CHECK(pieceAt(pos, pos->epSquare) == -pos->sideToMove * PAWN);
    FUZZ_CHECK(rootMovesEnd >= rootMoves && rootMovesEnd - rootMoves <= MAX_MOVES);

    exerciseMoves(pos, 2);

    softTimeLimit = 0;
    hardTimeLimit = 0;
    const Snapshot before = takeSnapshot(pos);
    iterate(2 * 256);
    checkRestored(pos, before);
    return 0;
}
