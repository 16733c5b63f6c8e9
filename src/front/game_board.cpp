// Moves played on the game board, by the opponent or by the engine, and
// taken back again.
#include <algorithm>

#include "front/game_board.h"
#include "position/position.h"
#include "search/gamelog.h"
#include "search/newgame.h"

namespace varno {

constexpr int POSITION_LINE_ROOM = 128;

// Whether the position after game ply i entered the repetition table.  A
// position that repeats an earlier one is not stored a second time, so
// taking its move back must leave the table alone.
static bool repetitionStored[UNDO_ENTRIES];
// The piece lists before game ply i.  Unmaking a capture appends the piece
// to the end of its list, and the list order is the order in which moves
// are generated and, among equal scores, searched: a takeback puts the
// lists back as they stood.
static PieceList listsBefore[UNDO_ENTRIES][13];

// The undo stack holds MAX_GAME_PLIES game plies below the room a search
// needs.  A longer game goes on from its current position set up afresh:
// the board, side, castling rights and en-passant square stay; the plies
// before it are forgotten (for repetitions too), but not for the move numbers.
static Move rebaseGame(Move move) {
    char line[POSITION_LINE_ROOM];
    positionLine(&position, line);
    const int32_t plies = position.setupPlyOffset + gamePly(&position);
    setupGameFromFen(line);
    position.setupPlyOffset = plies;   // the moves go on being numbered as before
    for (const Move* m = rootMoves; m < rootMovesEnd; m++)
        if (sameMove(*m, move)) return *m;
    return move;
}

void playGameMove(Move move) {
    if (gamePly(&position) >= MAX_GAME_PLIES) move = rebaseGame(move);
    int ply = gamePly(&position);
    std::copy(position.pieceLists, position.pieceLists + 13, listsBefore[ply]);
    makeMove(&position, move);
    dropLostCastlingRights(&position);
    position.sideToMove = -position.sideToMove;
    repetitionStored[ply] = !repetitionAdd(&position);
}

// Removes exactly what playGameMove added, in reverse order: the table's
// slots are probed in sequence, so only the key added last may go.
void takeBackGameMove() {
    int ply = gamePly(&position) - 1;
    if (ply < 0) return;
    if (repetitionStored[ply]) repetitionRemove(&position);
    position.sideToMove = -position.sideToMove;
    unmakeMove(&position);
    restorePieceLists(&position, listsBefore[ply]);
}

}  // namespace varno
