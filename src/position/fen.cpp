// Setting up the position from a FEN text.
//
// Only the board, side, castling and en-passant fields are read.  Besides
// an unknown character (in the board, or as the side to move), the set-up
// refuses every text that would not fit the record or that make/unmake
// could not take back exactly: ranks of more than eight squares, more than
// eight ranks, piece lists that could overflow, and anything but one king
// of each colour; and boards that no game can reach: a rank of fewer than
// eight squares, fewer than eight ranks, more than 8 pawns or more than 16
// men of one colour.  Castling rights and an en-passant square that the
// board does not support are dropped; in Chess960 castling rights that the
// board does not support refuse the set-up.
#include "position/position.h"
#include "position/settings.h"

namespace varno {

const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

namespace {

inline bool isBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline const unsigned char* skipBlanks(const unsigned char* p) {
    while (isBlank(*p)) ++p;
    return p;
}

// Piece index of a FEN letter, 0 for any other character.
int pieceOfLetter(unsigned char c) {
    switch (c) {
    case 'K': return KING;
    case 'Q': return QUEEN;
    case 'R': return ROOK;
    case 'B': return BISHOP;
    case 'N': return KNIGHT;
    case 'P': return PAWN;
    case 'k': return -KING;
    case 'q': return -QUEEN;
    case 'r': return -ROOK;
    case 'b': return -BISHOP;
    case 'n': return -KNIGHT;
    case 'p': return -PAWN;
    default: return EMPTY;
    }
}

// The board field, from the eighth rank down; *text is left at its end and
// *whole tells whether it filled every square of eight ranks.
int readBoard(Position* pos, const unsigned char** text, bool* whole) {
    const unsigned char* p = *text;
    int rank = 7, file = 0;
    *whole = true;
    for (; *p != 0 && !isBlank(*p); ++p) {
        unsigned char c = *p;
        if (c == '/') {
            if (rank == 0) return SETUP_ILLEGAL;
            if (file != 8) *whole = false;
            --rank;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
            if (file > 8) return SETUP_ILLEGAL;
        } else {
            int piece = pieceOfLetter(c);
            if (piece == EMPTY) return SETUP_BAD_CHARACTER;
            if (file >= 8 || pieceList(pos, piece).count >= LIST_ROOM) return SETUP_ILLEGAL;
            putPiece(pos, squareCode(file, rank), piece);
            ++file;
        }
    }
    if (rank != 0 || file != 8) *whole = false;
    *text = p;
    return SETUP_OK;
}

int readCastling(const unsigned char* p) {
    int rights = 0;
    for (; *p != 0 && !isBlank(*p); ++p) {
        switch (*p) {
        case 'K': rights |= 2; break;
        case 'Q': rights |= 1; break;
        case 'k': rights |= 8; break;
        case 'q': rights |= 4; break;
        default: break;
        }
    }
    return rights;
}

// The en-passant field names the square the pawn passed over; the record
// keeps the pawn's own square.  It is kept only when it names the third
// rank (Black to move) or the sixth (White to move), a pawn of the side not
// to move stands just beyond it and the passed-over square is empty: the
// en-passant capture then removes exactly that pawn and can be taken back.
int readEnPassant(const Position* pos, const unsigned char* p) {
    if (p[0] < 'a' || p[0] > 'h' || p[1] <= '0' || p[2] > '2') return 0;
    const int side = pos->sideToMove;
    if (p[1] != (side > 0 ? '6' : '3')) return 0;
    const int passed = squareCode(p[0] - 'a', p[1] - '1');
    const int pawn = passed - 64 * side;
    if (pieceAt(pos, pawn) != -side * PAWN || pieceAt(pos, passed) != EMPTY) return 0;
    return pawn;
}

// Past a field and the blanks after it.
const unsigned char* skipField(const unsigned char* p) {
    while (*p != 0 && !isBlank(*p)) ++p;
    return skipBlanks(p);
}

// The full-move number counts White's moves from 1: the plies before the
// set-up are twice the moves before it, and one more with Black to move.
// A field that is no number from 1 to LARGEST_MOVE_NUMBER counts as none.
constexpr long LARGEST_MOVE_NUMBER = 100000;

int setupPlyOffset(const unsigned char* p, int side) {
    long number = 0;
    const unsigned char* digit = p;
    for (; *digit >= '0' && *digit <= '9'; ++digit) {
        number = number * 10 + (*digit - '0');
        if (number > LARGEST_MOVE_NUMBER) return 0;
    }
    if (digit == p || number < 1 || (*digit != 0 && !isBlank(*digit))) return 0;
    return static_cast<int>(2 * (number - 1) + (side < 0 ? 1 : 0));
}

// A right whose king is not on its own square is dropped; a missing rook
// is left to the castling generator, which tests the corner.
int supportedCastling(const Position* pos, int rights) {
    if (pieceAt(pos, squareCode(4, 0)) != KING) rights &= ~3;
    if (pieceAt(pos, squareCode(4, 7)) != -KING) rights &= ~12;
    return rights;
}

// Chess960's castling field, X-FEN or Shredder-FEN, into *rights and the
// rooks' squares; false when a right names no rook of its side on its
// square, when the king of a side with a right is not on its back rank, or
// when one right is named with two different rooks (which also catches
// two rooks on one side of the king).
bool readCastling960(Position* pos, const unsigned char* p, int* rights) {
    *rights = 0;
    for (; *p != 0 && !isBlank(*p); ++p) {
        const unsigned char c = *p;
        const bool white = c == 'K' || c == 'Q' || (c >= 'A' && c <= 'H');
        const bool black = c == 'k' || c == 'q' || (c >= 'a' && c <= 'h');
        if (!white && !black) continue;  // "-" and what has no meaning
        const int side = white ? 1 : -1, rank = white ? 0 : 7;
        const int king = kingSquare(pos, side);
        if (pieceList(pos, side * KING).count != 1 || rankOf(king) != rank) return false;
        const int kingFile = fileOf(king);
        int rookFile = -1;
        if (c == 'K' || c == 'k' || c == 'Q' || c == 'q') {
            // The outermost rook of the wing: from the corner inwards.
            const bool kingSide = c == 'K' || c == 'k';
            for (int f = kingSide ? 7 : 0; f != kingFile; f += kingSide ? -1 : 1) {
                if (pieceAt(pos, squareCode(f, rank)) == side * ROOK) {
                    rookFile = f;
                    break;
                }
            }
        } else {
            const int f = c - (white ? 'A' : 'a');
            if (pieceAt(pos, squareCode(f, rank)) == side * ROOK) rookFile = f;
        }
        if (rookFile < 0) return false;
        const int right = castlingRightIndex(side, rookFile > kingFile);
        const int square = squareCode(rookFile, rank);
        if ((*rights & (1 << right)) != 0 && pos->castlingRooks[right] != square) return false;
        *rights |= 1 << right;
        pos->castlingRooks[right] = square;
    }
    return true;
}

// Exactly one king a side, and room in every list for all the pieces that
// promotions could still add to it.
bool piecesFit(Position* pos) {
    if (pieceList(pos, KING).count != 1 || pieceList(pos, -KING).count != 1) return false;
    for (int side = -1; side <= 1; side += 2) {
        const int pawns = pieceList(pos, side * PAWN).count;
        for (int piece = ROOK; piece <= KNIGHT; ++piece)
            if (pieceList(pos, side * piece).count + pawns > LIST_ROOM) return false;
    }
    return true;
}

// A game starts with 8 pawns and 16 men a side and never gains any.
constexpr int MOST_PAWNS = 8;
constexpr int MOST_MEN = 16;

bool reachableMaterial(Position* pos) {
    for (int side = -1; side <= 1; side += 2) {
        int men = 0;
        for (int piece = ROOK; piece <= KING; ++piece) men += pieceList(pos, side * piece).count;
        if (pieceList(pos, side * PAWN).count > MOST_PAWNS || men > MOST_MEN) return false;
    }
    return true;
}

}  // namespace

int setupFromFen(const char* fen) {
    Position* pos = &position;
    clearPosition();
    const bool chess960 = settings.chess960 != 0;
    pos->chess960 = chess960;
    pos->rookRightsKind = chess960 ? KIND_ROOK_RIGHTS_960 : KIND_ROOK_RIGHTS;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(fen != nullptr ? fen : "");

    p = skipBlanks(p);
    bool wholeBoard;
    int result = readBoard(pos, &p, &wholeBoard);
    if (result != SETUP_OK) return result;

    // Each field that the text no longer reaches keeps its default.
    p = skipBlanks(p);
    const unsigned char* castlingField = nullptr;
    if (*p != 0) {
        unsigned char c = *p++;
        if (c != 'w' && c != 'W' && c != 'b' && c != 'B') return SETUP_BAD_CHARACTER;
        pos->sideToMove = (c == 'b' || c == 'B') ? -1 : 1;
        p = skipBlanks(p);
        if (*p != 0) {
            castlingField = p;
            if (!chess960) pos->castling = readCastling(p);
            while (*p != 0 && !isBlank(*p)) ++p;
            p = skipBlanks(p);
            if (*p != 0) {
                pos->epSquare = readEnPassant(pos, p);
                p = skipField(p);
                p = skipField(p);   // the halfmove clock is not read
                pos->setupPlyOffset = setupPlyOffset(p, pos->sideToMove);
            }
        }
    }
    if (!chess960) pos->castling = supportedCastling(pos, pos->castling);
    if (!piecesFit(pos)) return SETUP_ILLEGAL;
    if (!(wholeBoard && reachableMaterial(pos))) return SETUP_UNREACHABLE;
    if (chess960 && castlingField != nullptr) {
        int rights;
        const bool good = readCastling960(pos, castlingField, &rights);
        if (!good) return SETUP_BAD_CASTLING;
        pos->castling = rights;
    }
    return SETUP_OK;
}

}  // namespace varno
