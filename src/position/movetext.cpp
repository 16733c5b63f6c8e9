// Moves as text: long algebraic notation for the thinking output and the
// game log, coordinate notation for the engine's move lines, perft and UCI,
// and the reader that matches whatever a GUI or a person types against a
// move list.
#include "position/position.h"

namespace varno {

namespace {

char* writeSquare(char* out, int code) {
    *out++ = static_cast<char>('a' + fileOf(code));
    *out++ = static_cast<char>('1' + rankOf(code));
    return out;
}

// Letter of the piece a promotion makes (upper case), 0 for other kinds.
char promotionLetter(int kind) {
    switch (kind) {
    case KIND_PROMO_QUEEN: return 'Q';
    case KIND_PROMO_KNIGHT: return 'N';
    case KIND_PROMO_BISHOP: return 'B';
    case KIND_PROMO_ROOK: return 'R';
    default: return 0;
    }
}

// What a typed move asks for; -1 leaves a field unconstrained.
struct MoveQuery {
    int toFile, toRank;
    int fromFile = -1, fromRank = -1;
    int piece = -1;          // absolute piece index
    int kind = -1;
    bool pawnCapture = false;  // the from-file must differ from the to-file
};

bool matches(const Move& m, const MoveQuery& q) {
    if (q.kind >= 0 && m.kind != q.kind) return false;
    if (fileOf(m.to) != q.toFile || rankOf(m.to) != q.toRank) return false;
    if (q.fromFile >= 0 && fileOf(m.from) != q.fromFile) return false;
    if (q.fromRank >= 0 && rankOf(m.from) != q.fromRank) return false;
    if (q.piece >= 0 && (m.piece < 0 ? -m.piece : m.piece) != q.piece) return false;
    if (q.pawnCapture && fileOf(m.from) == q.toFile) return false;
    return true;
}

// Counts the moves of the list that satisfy q; the last one goes to *found.
int countMatches(const MoveQuery& q, const Move* first, const Move* last, Move* found) {
    int count = 0;
    for (const Move* m = first; m < last; ++m) {
        if (matches(*m, q)) {
            *found = *m;
            ++count;
        }
    }
    return count;
}

int countKind(int kind, const Move* first, const Move* last, Move* found) {
    int count = 0;
    for (const Move* m = first; m < last; ++m) {
        if (m->kind == kind) {
            *found = *m;
            ++count;
        }
    }
    return count;
}

inline bool meaningful(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'R') || (c >= 'a' && c <= 'r');
}

// Kind of a castling text (OO, oo, 00 or their three-letter forms), -1 if
// the text is not one.
int castlingKind(const char* t, int n) {
    if (n != 2 && n != 3) return -1;
    char c = t[0];
    if (c != 'O' && c != 'o' && c != '0') return -1;
    for (int i = 1; i < n; ++i)
        if (t[i] != c) return -1;
    return n == 2 ? KIND_CASTLE_KING : KIND_CASTLE_QUEEN;
}

int promotionKindOfLetter(char c) {
    switch (c) {
    case 'Q': case 'q': return KIND_PROMO_QUEEN;
    case 'R': case 'r': return KIND_PROMO_ROOK;
    case 'N': case 'n': return KIND_PROMO_KNIGHT;
    case 'B': case 'b': return KIND_PROMO_BISHOP;
    default: return -1;
    }
}

bool isSquareText(char file, char rank) { return file >= 'a' && file <= 'h' && rank >= '1' && rank <= '8'; }

int pieceOfTypeLetter(char c) {
    switch (c) {
    case 'R': case 'r': return ROOK;
    case 'Q': case 'q': return QUEEN;
    case 'N': case 'n': return KNIGHT;
    case 'K': case 'k': return KING;
    case 'B': case 'b': return BISHOP;
    default: return -1;
    }
}

}  // namespace

const char* moveToText(Move move) {
    static char text[12];
    if (move.kind == KIND_CASTLE_QUEEN) return "0-0-0";
    if (move.kind == KIND_CASTLE_KING) return "0-0";
    char* out = text;
    int piece = move.piece < 0 ? -move.piece : move.piece;
    if (piece != PAWN && piece >= ROOK && piece <= KING) *out++ = PIECE_LETTERS[piece + 6];
    out = writeSquare(out, move.from);
    *out++ = move.captures ? 'x' : '-';
    out = writeSquare(out, move.to);
    if (char promo = promotionLetter(move.kind)) *out++ = promo;
    if (move.checks) *out++ = '+';
    *out = 0;
    return text;
}

const char* moveLineText(const Position* pos, Move move) {
    if (pos->chess960 && move.kind == KIND_CASTLE_QUEEN) return "O-O-O";
    if (pos->chess960 && move.kind == KIND_CASTLE_KING) return "O-O";
    static char text[8];
    return moveToCoordinate(move, text);
}

char* moveToCoordinate(Move move, char* buf) {
    char* out = writeSquare(buf, move.from);
    out = writeSquare(out, move.to);
    if (char promo = promotionLetter(move.kind)) *out++ = static_cast<char>(promo - 'A' + 'a');
    *out = 0;
    return buf;
}

// The same reduction as textToMove's; only the last three characters kept
// and their count are needed to tell a castling form or a destination.
bool looksLikeMoveText(const char* text) {
    char tail[3] = {0, 0, 0};
    long n = 0;
    for (const char* p = text; *p != 0; ++p) {
        if (!meaningful(*p)) continue;
        tail[0] = tail[1];
        tail[1] = tail[2];
        tail[2] = *p;
        ++n;
    }
    if (n == 2 && castlingKind(tail + 1, 2) >= 0) return true;
    if (n == 3 && castlingKind(tail, 3) >= 0) return true;
    if (n >= 2 && isSquareText(tail[1], tail[2])) return true;
    return n >= 3 && promotionKindOfLetter(tail[2]) >= 0 && isSquareText(tail[0], tail[1]);
}

// The text is cut down to the characters that can mean something and then
// read from its end: promotion letter, destination, and before it an
// optional from-rank, from-file and piece letter.  The answer is the one
// move of the list that fits; none or several give no answer.
int textToMove(const char* text, Move* out, const Move* first, const Move* last) {
    char t[6];
    int n = 0;
    for (const char* p = text; *p != 0; ++p) {
        if (!meaningful(*p)) continue;
        if (n == 5) return 0;  // six or more meaningful characters
        t[n++] = *p;
    }
    if (n < 2) return 0;

    int castle = castlingKind(t, n);
    if (castle >= 0) return countKind(castle, first, last, out) == 1;

    int end = n;
    MoveQuery q{};
    q.kind = promotionKindOfLetter(t[end - 1]);
    if (q.kind >= 0) --end;
    if (end < 2) return 0;
    q.toFile = t[end - 2] - 'a';
    q.toRank = t[end - 1] - '1';
    end -= 2;

    if (end == 0) {  // a pawn move: e4, e8Q
        q.piece = PAWN;
        return countMatches(q, first, last, out) == 1;
    }
    if (t[end - 1] >= '1' && t[end - 1] <= '8') q.fromRank = t[--end] - '1';
    if (end > 0 && t[end - 1] >= 'a' && t[end - 1] <= 'h') q.fromFile = t[--end] - 'a';
    if (end > 0 && pieceOfTypeLetter(t[end - 1]) >= 0) q.piece = pieceOfTypeLetter(t[--end]);
    if (end > 0) return 0;

    // A leading b is first read as a pawn capture from the b-file (bxc5);
    // only if that does not settle it is it a bishop (bc5 = Bc5).
    int pawnTries = 0;
    if (t[0] == 'b' && q.fromRank < 0 && q.piece < 0) {
        MoveQuery pawn = q;
        pawn.piece = PAWN;
        pawn.pawnCapture = true;
        pawnTries = countMatches(pawn, first, last, out);
        if (pawnTries == 1) return 1;
        q.fromFile = -1;
        q.piece = BISHOP;
    }
    return pawnTries + countMatches(q, first, last, out) == 1;
}

}  // namespace varno
