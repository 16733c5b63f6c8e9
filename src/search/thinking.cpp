// Thinking output: the xboard thinking line, the game-log line and the
// principal variation rebuilt from the root move and the table's best moves.
#include <cstring>
#include <sched.h>

#include "movegen/movegen.h"
#include "position/position.h"
#include "position/relaxed_atomic.h"
#include "position/units.h"
#include "search/gamelog.h"
#include "search/multipv.h"
#include "search/thinking.h"
#include "search/threads.h"
#include "search/timeman.h"
#include "search/ttable.h"

namespace varno {

RelaxedAtomic<bool> postEnabled = false;
ThinkingReporter thinkingReporter = nullptr;
VariationLead variationLead = {};
std::atomic<bool> variationLeadShown{false};
std::atomic<bool> thinkingSilenced{false};
// Set while the search thread prints an xboard thinking line: with
// thinkingSilenced it lets silenceThinking know that no line is half-way
// out once it returns.
static std::atomic<bool> thinkingPrinting{false};
LinesReporter linesReporter = nullptr;

// Work space of the variation walk and printer, used by the one thread
// that owns the position.  A variation is never longer than the undo stack.
static char variationBuffer[VARIATION_TEXT_ROOM];
static uint64_t variationKeys[UNDO_ENTRIES];
static Move variationMoves[MAX_MOVES];
static Move variationLine[UNDO_ENTRIES];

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

// The walk from wanted (fromTable: from the table's best move of the
// position).  Every move is looked up among the generated moves of its
// position and must be legal there; the walk ends before a move that is
// not, at a position without a table entry, after a move into a position
// it has already reached, after room moves, or when the undo stack has no
// free entry left for another move.  The moves are made on the board and
// taken back.
static int walkVariation(Move wanted, bool fromTable, Move* out, int room) {
    Position* pos = &position;
    const UndoEntry* lastFree = pos->undoStack + UNDO_ENTRIES - 1;
    int made = 0;
    while (made < room && pos->undoTop < lastFree) {
        if (made > 0 || fromTable) {
            HashEntry entry;
            if (!hashFind(pos->keys.hashKey, pos->sideToMove, &entry)) break;
            wanted = storedMove(entry);
        }
        Move* end = generateMoves(pos, variationMoves);
        const Move* found = variationMoves;
        while (found < end && !sameMove(*found, wanted)) found++;
        if (found == end || !moveKeepsKingSafe(pos, *found)) break;
        out[made] = *found;
        makeMove(pos, *found);
        pos->sideToMove = -pos->sideToMove;
        const uint64_t key = pos->keys.hashKey;
        const bool repeated = seenBefore(key, made);
        variationKeys[made++] = key;
        if (repeated) break;
    }
    for (int i = 0; i < made; i++) {
        pos->sideToMove = -pos->sideToMove;
        unmakeMove(pos);
    }
    return made;
}

int principalVariation(Move head, Move* out, int room) {
    return walkVariation(head, false, out, room);
}

int tableVariation(Move* out, int room) { return walkVariation(Move{}, true, out, room); }

// Writes the moves of the principal variation, each made on the board so
// that its capture and check can be seen, and takes them back.
void variationText(Move head, char* out) {
    Position* pos = &position;
    const int count = principalVariation(head, variationLine, UNDO_ENTRIES);
    char* text = out;
    char* textLimit = out + VARIATION_TEXT_ROOM - 32;
    int made = 0;

    if (pos->sideToMove == -1) text = stpcpy(text, "...");
    while (made < count && text < textLimit) {
        const Move move = variationLine[made];
        const Move* end = generateMoves(pos, variationMoves);
        if (pos->sideToMove == 1) text += sprintf(text, "%d. ", moveNumberAfter(pos, gamePly(pos)));
        makeMove(pos, move);
        text = writeMoveText(pos, move, variationMoves, end, text);
        pos->sideToMove = -pos->sideToMove;
        made++;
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

// The score of a thinking line as GUIs read it: centipawns, and for a mate
// in n moves 100000 + n, for being mated in n moves -(100000 + n).  A root
// without a legal move that is not in check is a stalemate, not a mate: 0.
static double thinkingScore(Move head, float score) {
    if (!isMateScore(score)) return 100 * score;
    long n = mateMoves(score);
    if (n > 0) return 100000.0 + static_cast<double>(n);
    if (isNoMove(head) && !kingAttacked(&position, position.sideToMove)) return 0.0;
    return -100000.0 + static_cast<double>(n);
}

// The lead move's text as the variation from the position before it would
// begin: "..." for a Black move, the move number for a White one; the
// blank after it only when more follows.  The lead is on the board, at the
// top of the undo stack, as the search's root keeps it between root moves.
static char* writeLeadText(Position* pos, bool more, char* out) {
    const int mover = -pos->sideToMove;
    if (mover == 1) out += sprintf(out, "%d. ", moveNumberAfter(pos, gamePly(pos) - 1));
    else out = stpcpy(out, "...");
    // writeMoveText sees the move just made, the mover still to move.
    pos->sideToMove = mover;
    char* end = writeMoveText(pos, variationLead.move, variationLead.first, variationLead.last, out);
    pos->sideToMove = -mover;
    if (!more) *--end = '\0';
    return end;
}

// The xboard thinking line.  With a lead move the variation from the root
// follows it without the root's own "..." (the lead's number or dots begin
// the line instead).
static void printThinkingLine(Position* pos, Move head, float score, int depth,
                              int64_t elapsed) {
    static char lead[64];
    const char* rest = variationBuffer;
    lead[0] = '\0';
    if (variationLeadShown.load(std::memory_order_relaxed)) {
        while (*rest == '.') rest++;
        writeLeadText(pos, *rest != '\0', lead);
    }
    printf("%2d %5.0f %8.0f %12lld %s%s\n", depth / ONE_PLY, thinkingScore(head, score),
           elapsed / 10000.0, static_cast<long long>(searchNodes()), lead, rest);
}

static void logThinking(float score, int depth, int64_t elapsed) {
    if (gameLogEnabled && gameLogFile) {
        fprintf(gameLogFile, "%4.1f %s %8.1f %s\n", depth / static_cast<double>(ONE_PLY), scoreText(score),
                elapsed / 1000000.0, variationBuffer);
    }
}

void printThinking(Move head, float score, int depth) {
    variationText(head, variationBuffer);
    const int64_t now = clockMicros();
    // UCI's reporter counts from searchStartTime; the xboard line and the
    // log count from the start of the work they show, thinkingStartTime,
    // which a ponder hit does not move.
    const int64_t elapsed = now - thinkingStartTime;
    if (thinkingReporter) {
        thinkingReporter(head, score, depth, now - searchStartTime);
    } else if (postEnabled) {
        thinkingPrinting.store(true);
        if (!thinkingSilenced.load()) printThinkingLine(&position, head, score, depth, elapsed);
        thinkingPrinting.store(false);
    }
    logThinking(score, depth, elapsed);
}

// Either the search thread has seen the flag, or its line was under way and
// is out once printing is clear again.
void silenceThinking() {
    thinkingSilenced.store(true);
    while (thinkingPrinting.load()) sched_yield();
}

void printRootLines(const RootLine* lines, int count) {
    if (count < 1) return;
    if (!linesReporter) {
        printThinking(lines[0].move, lines[0].score, lines[0].depth);
        return;
    }
    const int64_t elapsed = clockMicros() - searchStartTime;
    linesReporter(lines, count, elapsed);
    if (gameLogEnabled && gameLogFile) {
        variationText(lines[0].move, variationBuffer);
        logThinking(lines[0].score, lines[0].depth, elapsed);
    }
}

void postThinking(Move head, float score, int depth) {
    if (!postEnabled || thinkingReporter) return;
    variationText(head, variationBuffer);
    printThinkingLine(&position, head, score, depth, clockMicros() - thinkingStartTime);
}

}  // namespace varno
