// Thinking output: the xboard thinking line, the game-log line and the
// principal variation rebuilt from the root move and the table's best moves.
#include <cstring>

#include "front/front.h"
#include "movegen/movegen.h"
#include "search/search.h"

namespace varno {

RelaxedAtomic<bool> postEnabled = false;
ThinkingReporter thinkingReporter = nullptr;

constexpr int MAX_VARIATION = 16384;

// Work space of the variation printer; only one thread prints at a time.
static char variationBuffer[VARIATION_TEXT_ROOM];
static uint64_t variationKeys[MAX_VARIATION];
static Move variationMoves[MAX_MOVES];

// Piece letters for the variation: upper case for both colours.
static constexpr const char SAN_LETTERS[] = "K NQBR RBQN K";

static char fileLetter(int code) { return static_cast<char>('a' + fileOf(code)); }
static char rankDigit(int code) { return static_cast<char>('1' + rankOf(code)); }

// Which of from-file and from-rank tell the move apart from the other moves
// of the same piece and kind to the same square: bit 0 file, bit 1 rank.
static int disambiguation(Move move, const Move* first, const Move* last) {
    int same = 0, sameFile = 0, sameRank = 0;
    for (const Move* m = first; m < last; m++) {
        if (m->to != move.to || m->piece != move.piece || m->kind != move.kind) continue;
        same++;
        sameFile += fileOf(m->from) == fileOf(move.from);
        sameRank += rankOf(m->from) == rankOf(move.from);
    }
    if (same == 1) return 0;
    if (sameFile == 1) return 1;
    if (sameRank == 1) return 2;
    return 3;
}

// Text of the move just made on pos ("Nbd2", "exd8Q+", "0-0"), with the
// trailing blank.  list is the move list of the position before the move.
static char* writeMoveText(const Position* pos, Move move, const Move* first, const Move* last,
                           char* out) {
    if (move.kind == KIND_CASTLE_QUEEN || move.kind == KIND_CASTLE_KING) {
        out = stpcpy(out, move.kind == KIND_CASTLE_QUEEN ? "0-0-0" : "0-0");
    } else {
        bool pawn = move.piece == PAWN || move.piece == -PAWN;
        bool capture = pos->undoTop->captured != 0;
        if (!pawn) *out++ = SAN_LETTERS[move.piece + 6];
        else if (capture) *out++ = fileLetter(move.from);
        int which = disambiguation(move, first, last);
        if ((which & 1) && !(pawn && capture)) *out++ = fileLetter(move.from);
        if (which & 2) *out++ = rankDigit(move.from);
        if (capture) *out++ = 'x';
        *out++ = fileLetter(move.to);
        *out++ = rankDigit(move.to);
        switch (move.kind) {
            case KIND_PROMO_QUEEN: *out++ = 'Q'; break;
            case KIND_PROMO_KNIGHT: *out++ = 'N'; break;
            case KIND_PROMO_BISHOP: *out++ = 'B'; break;
            case KIND_PROMO_ROOK: *out++ = 'R'; break;
            default: break;
        }
    }
    if (kingAttacked(pos, -pos->sideToMove)) *out++ = '+';
    *out++ = ' ';
    *out = '\0';
    return out;
}

static bool seenBefore(uint64_t key, int count) {
    for (int i = 0; i < count; i++)
        if (variationKeys[i] == key) return true;
    return false;
}

// Plays the variation out on the board and takes it back.  It ends at a move
// that is not among the generated moves, at a position without a table
// entry, at a repeated position, or when the undo stack has no free entry
// left for another move.
void variationText(Move head, char* out) {
    Position* pos = &position;
    const UndoEntry* lastFree = pos->undoStack + UNDO_ENTRIES - 1;
    char* text = out;
    char* textLimit = out + VARIATION_TEXT_ROOM - 32;
    int made = 0;
    Move wanted = head;

    if (pos->sideToMove == -1) text = stpcpy(text, "...");
    while (pos->undoTop < lastFree && text < textLimit) {
        Move* end = generateMoves(pos, variationMoves);
        const Move* found = variationMoves;
        while (found < end && !sameMove(*found, wanted)) found++;
        if (found == end) break;
        Move move = *found;

        char moveText[32];
        makeMove(pos, move);
        writeMoveText(pos, move, variationMoves, end, moveText);
        unmakeMove(pos);
        if (pos->sideToMove == 1) text += sprintf(text, "%d. ", gamePly(pos) / 2 + 1);
        text = stpcpy(text, moveText);

        makeMove(pos, move);
        pos->sideToMove = -pos->sideToMove;
        made++;
        uint64_t key = pos->keys.hashKey;
        if (made >= 2 && seenBefore(key, made - 1)) break;
        if (made == MAX_VARIATION) break;

        const HashEntry* entry = hashProbe(pos);
        if (!entry) break;
        variationKeys[made - 1] = key;
        wanted = storedMove(entry);
    }

    if (text > out) text--;
    *text = '\0';
    while (made-- > 0) {
        pos->sideToMove = -pos->sideToMove;
        unmakeMove(pos);
    }
}

const char* scoreText(float score) {
    static char buffer[256];
    if (score < -MATE_BOUND) snprintf(buffer, sizeof buffer, " -M%02.0f", score + MATE_SCORE);
    else if (score > MATE_BOUND) snprintf(buffer, sizeof buffer, " +M%02.0f", MATE_SCORE + 1 - score);
    else snprintf(buffer, sizeof buffer, "%+2.2f", score);
    return buffer;
}

void printThinking(Move head, float score, int depth) {
    variationText(head, variationBuffer);
    int64_t elapsed = clockMicros() - searchStartTime;
    if (thinkingReporter) {
        thinkingReporter(head, score, depth, elapsed);
    } else if (postEnabled) {
        printf("%2d %5.0f %8.0f %12lld %s\n", depth / ONE_PLY, 100 * score, elapsed / 10000.0,
               static_cast<long long>(moves + qMoves), variationBuffer);
    }
    if (gameLogEnabled && gameLogFile) {
        fprintf(gameLogFile, "%4.1f %s %8.1f %s\n", depth / static_cast<double>(ONE_PLY), scoreText(score),
                elapsed / 1000000.0, variationBuffer);
    }
}

}  // namespace varno
