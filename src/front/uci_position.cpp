// UCI "position startpos|fen <fen> [moves <m1> ...]": the game position is
// rebuilt with the set-up, the game-board moves and the refresh that the
// xboard commands use.
//
// A GUI sends the whole game before every "go".  Each move played costs a
// refresh of the game position (the piece-square tables are rebuilt), so the
// position remembers what it was built from: a line that only adds moves to
// the game it describes plays just the new moves.  That gives the same
// position as a rebuild, as xboard's move-by-move play does.
//
// Bad input leaves the position at the last legal point: a move that is not
// a legal coordinate move ends the list there; a FEN that cannot be set up
// keeps the position of the last good line.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "front/game_board.h"
#include "front/uci_go.h"
#include "front/uci_position.h"
#include "movegen/movegen.h"
#include "position/position.h"
#include "search/newgame.h"

namespace varno {

constexpr int FEN_FIELDS = 6;
constexpr size_t SETUP_TEXT_ROOM = 1024;
constexpr int REMEMBERED_MOVES = 2048;
constexpr int MOVE_TEXT_ROOM = 8;   // "e7e8q" and its NUL, rounded up

// The last game set up: "startpos" or the FEN text, and the moves played on
// it since.  Not valid until the first good line, and not after a game too
// long to remember.
static char gameSetup[SETUP_TEXT_ROOM + 1];
static char gameMoves[REMEMBERED_MOVES][MOVE_TEXT_ROOM];
static int gameMoveCount = 0;
static bool gameRemembered = false;

void forgetUciGame() {
    gameRemembered = false;
    gameMoveCount = 0;
}

static void rememberMove(const char* text) {
    if (gameMoveCount == REMEMBERED_MOVES) {
        gameRemembered = false;
        return;
    }
    snprintf(gameMoves[gameMoveCount++], MOVE_TEXT_ROOM, "%s", text);
}

bool findCoordinateMove(const char* text, Move* out) {
    size_t length = strlen(text);
    if (length < 4 || length > 5) return false;
    char wanted[MOVE_TEXT_ROOM];
    for (size_t i = 0; i <= length; i++)
        wanted[i] = static_cast<char>(tolower(static_cast<unsigned char>(text[i])));
    char coordinate[MOVE_TEXT_ROOM];
    for (const Move* m = rootMoves; m < rootMovesEnd; m++) {
        if (strcmp(moveToCoordinate(*m, coordinate), wanted) != 0) continue;
        if (!moveKeepsKingSafe(&position, *m)) return false;
        *out = *m;
        return true;
    }
    return false;
}

// Plays the legal move whose coordinate text is text; false when there is
// none.
static bool playCoordinateMove(const char* text) {
    Move move;
    if (!findCoordinateMove(text, &move)) return false;
    playGameMove(move);
    refreshGamePosition();
    return true;
}

// Sets up "startpos" or a FEN text; on failure the reason is printed and
// the position is whatever the failed set-up left.
static bool setUpGame(const char* setup) {
    if (strcmp(setup, "startpos") == 0) {
        setupStartPosition();
        return true;
    }
    int result = setupGameFromFen(setup);
    if (result == SETUP_BAD_CHARACTER) {
        printf("info string position: bad FEN %s (a character that has no place there)\n", setup);
        return false;
    }
    if (result == SETUP_BAD_CASTLING) {
        printf("info string position: bad FEN %s (a Chess960 castling right without its rook, or "
               "with the king off its back rank or not between its castling rooks)\n", setup);
        return false;
    }
    if (result == SETUP_UNREACHABLE) {
        printf("info string position: bad FEN %s (a rank or the board short of eight, or more than 8 "
               "pawns or 16 men a side)\n", setup);
        return false;
    }
    if (result == SETUP_ILLEGAL) {
        // The parser alone accepts a text whose side to move could take the
        // other king; only the game's set-up refuses that one.
        const bool exposedKing = setupFromFen(setup) == SETUP_OK;
        setupStartPosition();
        if (exposedKing)
            printf("info string position: bad FEN %s (the side not to move is in check)\n", setup);
        else
            printf("info string position: bad FEN %s (not one king each, or a rank, the board or a "
                   "piece list overfull)\n", setup);
        return false;
    }
    return true;
}

// Back to the last good line's position, or to the start position if there
// is none.
static void restoreRememberedGame() {
    if (!gameRemembered) {
        setupStartPosition();
        return;
    }
    setUpGame(gameSetup);
    for (int i = 0; i < gameMoveCount; i++) playCoordinateMove(gameMoves[i]);
}

// How many moves of the list the remembered game has played already: all of
// its moves if the line continues it, else -1.
static int movesAlreadyPlayed(const char* setup, char** list) {
    if (!gameRemembered || strcmp(setup, gameSetup) != 0) return -1;
    for (int i = 0; i < gameMoveCount; i++)
        if (list[i] == nullptr || strcmp(list[i], gameMoves[i]) != 0) return -1;
    return gameMoveCount;
}

// The set-up text of the line into setup; returns the word after it, or
// nullptr (with the reason printed) when the line has none.
static char** readSetup(char** args, char* setup) {
    if (args[0] != nullptr && strcmp(args[0], "startpos") == 0) {
        strcpy(setup, "startpos");
        return args + 1;
    }
    if (args[0] == nullptr || strcmp(args[0], "fen") != 0) {
        printf("info string position: startpos or fen expected%s%s\n", args[0] ? ", not " : "",
               args[0] ? args[0] : "");
        return nullptr;
    }
    char** word = args + 1;
    size_t length = 0;
    setup[0] = '\0';
    for (int field = 0; field < FEN_FIELDS && *word != nullptr && strcmp(*word, "moves") != 0;
         field++, word++) {
        int written = snprintf(setup + length, SETUP_TEXT_ROOM + 1 - length, field ? " %s" : "%s", *word);
        if (written < 0 || length + static_cast<size_t>(written) > SETUP_TEXT_ROOM) {
            puts("info string position: FEN too long");
            return nullptr;
        }
        length += static_cast<size_t>(written);
    }
    if (length == 0) {
        puts("info string position: FEN expected after fen");
        return nullptr;
    }
    return word;
}

void uciPositionCommand(char** args) {
    finishUciGo();
    char setup[SETUP_TEXT_ROOM + 1];
    char** rest = readSetup(args, setup);
    if (rest == nullptr) return;
    char** list = rest;
    if (*rest != nullptr) {
        if (strcmp(*rest, "moves") == 0) {
            list = rest + 1;
        } else {
            printf("info string position: moves expected, not %s\n", *rest);
            while (*list != nullptr) list++;
        }
    }

    int played = movesAlreadyPlayed(setup, list);
    if (played < 0) {
        if (!setUpGame(setup)) {
            restoreRememberedGame();
            return;
        }
        strcpy(gameSetup, setup);
        gameMoveCount = 0;
        gameRemembered = true;
        played = 0;
    }
    for (char** move = list + played; *move != nullptr; move++) {
        if (!playCoordinateMove(*move)) {
            printf("info string position: illegal move %s, the position is the one before it\n", *move);
            return;
        }
        rememberMove(*move);
    }
}

}  // namespace varno
