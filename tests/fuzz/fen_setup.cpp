// Fuzz target: FEN set-up.  Whatever the text, setupGameFromFen leaves a
// sound position (a refused text gives the new game), and every move and
// reply generated from it makes and unmakes exactly.  A two-ply search
// then runs on it, which reaches the evaluation and the search with every
// position the set-up accepts (a refused text gives the start position,
// which its own seed covers).  The search stops after a few hundred
// moves (a capture tree can hold millions), and the position must come
// back whole from the stop too.  A text that begins with "9" is set up in
// Chess960 (the rest of it is the FEN; no FEN begins with a 9).
#include "movegen/movegen.h"
#include "position/position.h"
#include "search/iterate.h"
#include "search/multipv.h"
#include "search/newgame.h"
#include "search/search_record.h"
#include "search/threads.h"
#include "search/timeman.h"

#include "fuzz_support.h"
#include "position/settings.h"

using namespace varno;
using namespace varno_fuzz;

constexpr uint64_t SEARCH_NODES = 500;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    initEngine();
    static uint64_t startKey = 0;
    if (startKey == 0) {
        setupStartPosition();
        startKey = position.keys.hashKey;
    }
    std::string text = inputText(data, size);
    const bool chess960 = !text.empty() && text[0] == '9';
    if (chess960) text.erase(0, 1);
    settings.chess960 = chess960;
    const int result = setupGameFromFen(text.c_str());
    settings.chess960 = 0;
    Position* pos = &position;
    FUZZ_CHECK(result == SETUP_OK || result == SETUP_BAD_CHARACTER || result == SETUP_ILLEGAL ||
               result == SETUP_UNREACHABLE || (chess960 && result == SETUP_BAD_CASTLING));
    FUZZ_CHECK(pos->chess960 == (chess960 ? 1 : 0));
    checkPositionSound(pos);
    FUZZ_CHECK(pos->undoTop == pos->undoStack && pos->halfmoveClock == 0);
    // A refused text leaves the new game, whose moves and search the
    // start position's own input covers: nothing more to try.
    if (result != SETUP_OK) {
        FUZZ_CHECK(pos->keys.hashKey == startKey && pos->sideToMove == 1 && pos->castling == 15);
        FUZZ_CHECK(rootMovesEnd - rootMoves == 20 && legalRootMovesEnd - legalRootMoves == 20);
        return 0;
    }
    if (chess960) {
        // A right's rook stands on its square (the consistency check above
        // has the king on its back rank and the rook on its wing).
        for (int i = 0; i < CASTLING_RIGHTS; ++i)
            if (pos->castling & (1 << i))
                FUZZ_CHECK(pieceAt(pos, pos->castlingRooks[i]) == castlingRightSide(i) * ROOK);
    } else {
        // Rights and the en-passant square are kept only where the board
        // has the king and the pawn they need.
        if (pos->castling & 3) FUZZ_CHECK(pieceAt(pos, squareCode(4, 0)) == KING);
        if (pos->castling & 12) FUZZ_CHECK(pieceAt(pos, squareCode(4, 7)) == -KING);
    }
    if (pos->epSquare != 0) FUZZ_CHECK(pieceAt(pos, pos->epSquare) == -pos->sideToMove * PAWN);
    FUZZ_CHECK(rootMovesEnd >= rootMoves && rootMovesEnd - rootMoves <= MAX_MOVES);
    // The legal moves are the generated moves that keep the king safe.
    int legal = 0;
    for (const Move* m = rootMoves; m < rootMovesEnd; ++m) legal += moveKeepsKingSafe(pos, *m);
    FUZZ_CHECK(legalRootMovesEnd - legalRootMoves == legal);

    exerciseMoves(pos, 2);

    softTimeLimit = 0;
    hardTimeLimit = 0;
    RootOptions options = DEFAULT_ROOT_OPTIONS;
    options.nodeBudget = SEARCH_NODES;
    beginSearch(options);
    const Snapshot before = takeSnapshot(pos);
    iterate(2 * 256);
    checkRestored(pos, before);
    return 0;
}
