// Game log: one file per game, "varno0000.log" upward, holding a board
// diagram before every search and the thinking reports of the search.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "position/position.h"
#include "position/relaxed_atomic.h"
#include "search/gamelog.h"

namespace varno {

RelaxedAtomic<bool> gameLogEnabled = false;
FILE* gameLogFile = nullptr;
char gameLogNote[GAME_LOG_NOTE_ROOM] = "";

// Every search tries the next free name again; a folder where none can be
// created is said once.
static bool creationFailureSaid = false;

static constexpr const char FRAME_LINE[] = "       +---+---+---+---+---+---+---+---+\n";

// The first free number: a name is created only if nothing of that name
// exists yet, in one step, so an existing log is never overwritten and two
// engines in one folder never write into the same file.  Any failure other
// than a name taken leaves no log; name then holds the name tried.
static FILE* createGameLog(char* name, size_t room) {
    for (int n = 0;; n++) {
        snprintf(name, room, "varno%04d.log", n);
        int fd = open(name, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) {
            FILE* file = fdopen(fd, "w");
            if (!file) close(fd);
            return file;
        }
        if (errno != EEXIST) return nullptr;
    }
}

void openGameLog() {
    if (!gameLogFile) {
        char name[256];
        gameLogFile = createGameLog(name, sizeof name);
        if (!gameLogFile) {
            if (!creationFailureSaid) printf("\ncannot create the game log %s\n", name);
            creationFailureSaid = true;
            return;
        }
        creationFailureSaid = false;
    }
    if (gameLogNote[0] != '\0') fprintf(gameLogFile, "%s\n", gameLogNote);
    writeBoardDiagram(&position, gameLogFile);
}

void writeBoardDiagram(const Position* pos, FILE* file) {
    fprintf(file, "\n%s", FRAME_LINE);
    for (int rank = 7; rank >= 0; rank--) {
        fprintf(file, "   %2d  ", rank + 1);
        for (int f = 0; f < 8; f++)
            fprintf(file, "| %c ", PIECE_LETTERS[pieceAt(pos, squareCode(f, rank)) + 6]);
        fprintf(file, "|\n%s", FRAME_LINE);
    }
    fprintf(file, "         a   b   c   d   e   f   g   h\n\n");
    char line[128];
    positionLine(pos, line);
    fprintf(file, "%s\n\n", line);
}

// FEN without the halfmove and move-number fields.
char* positionLine(const Position* pos, char* out) {
    for (int rank = 7; rank >= 0; rank--) {
        int run = 0;
        for (int f = 0; f < 8; f++) {
            int piece = pieceAt(pos, squareCode(f, rank));
            if (piece == EMPTY) {
                run++;
                continue;
            }
            if (run) *out++ = static_cast<char>('0' + run);
            run = 0;
            *out++ = PIECE_LETTERS[piece + 6];
        }
        if (run) *out++ = static_cast<char>('0' + run);
        if (rank) *out++ = '/';
    }
    *out++ = ' ';
    *out++ = pos->sideToMove > 0 ? 'w' : 'b';
    *out++ = ' ';
    out = writeCastlingField(pos, out);
    *out++ = ' ';
    if (pos->epSquare == 0) {
        *out++ = '-';
    } else {
        int passed = pos->epSquare + 64 * pos->sideToMove;
        *out++ = static_cast<char>('a' + fileOf(passed));
        *out++ = static_cast<char>('1' + rankOf(passed));
    }
    *out = '\0';
    return out;
}

}  // namespace varno
