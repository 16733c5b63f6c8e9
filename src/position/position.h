// Position subsystem: the one global position record, its piece primitives,
// FEN set-up, make/unmake, move text, hash keys and the repetition table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "position/relaxed_atomic.h"

namespace varno {

// ---------------------------------------------------------------------------
// Squares and pieces
//
// Square number: 16 * rank + file (a1 = 0, h8 = 119); indexes piece-square
// tables and the key table.  Square code: 4 * square number; what moves,
// piece lists and the en-passant field hold (+4 one file, +64 one rank).
// Board cell of square number s: 34 + s.  Cell index of square code q:
// 34 + q / 4.
// Piece index: 0 empty, 1 rook, 2 bishop, 3 queen, 4 knight, 5 pawn, 6 king;
// black is negative.  Piece code = piece index * 512.
// ---------------------------------------------------------------------------

enum PieceIndex : int {
    EMPTY = 0, ROOK = 1, BISHOP = 2, QUEEN = 3, KNIGHT = 4, PAWN = 5, KING = 6
};

constexpr int BOARD_CELLS = 192;
constexpr int CELL_OFFSET = 34;          // cell of square number 0 (a1)
constexpr int MAX_MOVES = 256;           // room every move list provides
constexpr int UNDO_ENTRIES = 1024;
constexpr int REPETITION_SLOTS = 1024;
constexpr int LIST_ROOM = 15;            // squares per piece list

// Letters of the pieces, indexed by piece index + 6.
constexpr const char PIECE_LETTERS[] = "kpnqbr RBQNPK";

constexpr int squareNumber(int code) { return code >> 2; }
constexpr int squareCode(int file, int rank) { return 4 * (16 * rank + file); }
constexpr int fileOf(int code) { return (code >> 2) & 15; }
constexpr int rankOf(int code) { return code >> 6; }
constexpr int cellOf(int code) { return CELL_OFFSET + (code >> 2); }

// Move kinds (what making a move does besides moving the piece).  Castling
// (6, 7) is stored as the king's move from its square: in standard chess to
// its destination (e1g1), in Chess960 to the square of the rook it castles
// with (e1h1, b1a1), since there the king may move one square or none.
// Kind 12 is Kind 8 of Chess960, where the castling rooks need not stand in
// the corners.
enum MoveKind : uint8_t {
    KIND_NORMAL = 0,
    KIND_PROMO_QUEEN = 1,
    KIND_PROMO_KNIGHT = 2,
    KIND_PROMO_BISHOP = 3,
    KIND_EN_PASSANT = 5,
    KIND_CASTLE_QUEEN = 6,
    KIND_CASTLE_KING = 7,
    KIND_ROOK_RIGHTS = 8,
    KIND_DOUBLE_STEP = 9,
    KIND_KING_RIGHTS = 10,
    KIND_PROMO_ROOK = 11,
    KIND_ROOK_RIGHTS_960 = 12,
};

// Castling rights: bit 1 White queen side, 2 White king side, 4 Black queen
// side, 8 Black king side; index 0..3 of a right is its bit's position.
constexpr int CASTLING_RIGHTS = 4;
// Where castling puts king and rook, in both kinds of chess: the c- and
// d-file on the queen side, the g- and f-file on the king side.
constexpr int QUEEN_SIDE_KING_FILE = 2, QUEEN_SIDE_ROOK_FILE = 3;
constexpr int KING_SIDE_KING_FILE = 6, KING_SIDE_ROOK_FILE = 5;

// The 16-byte move record, copied whole.
struct Move {
    float score;        // incremental score after the move, White's view
    int8_t piece;       // piece index of the mover (+-5 promoting pawn, +-6 castling)
    uint8_t checks;     // 1 if it gives check by the check-square maps
    uint8_t captures;   // 1 if it captures (en passant included)
    uint8_t kind;       // MoveKind
    int32_t from;       // square code
    int32_t to;         // square code
};
static_assert(sizeof(Move) == 16);

inline bool sameMove(const Move& a, const Move& b) {
    return a.from == b.from && a.to == b.to && a.kind == b.kind;
}
inline bool isNoMove(const Move& m) { return m.from == 0 && m.to == 0; }

struct KeySet {
    uint64_t hashKey;
    uint64_t pawnKey;
    uint64_t whitePieceKey;
    uint64_t blackPieceKey;
};

// What unmakeMove needs to take the move back.  The saved fields are a copy
// of the Position's fields from epSquare to keys, taken whole by makeMove
// and put back whole by unmakeMove: the keys and the material are restored
// rather than computed back.
struct UndoEntry {
    Move move;
    int32_t savedEp;
    int32_t savedCastling;
    int32_t savedHalfmove;
    int32_t savedMaterial;
    KeySet savedKeys;
    int32_t captured;
};

struct PieceList {
    int32_t count;
    int32_t squares[LIST_ROOM];
};

struct RepetitionTable {
    uint64_t slots[REPETITION_SLOTS];    // 0 marks an empty slot
};

// Board cell: low 16 bits read by White (border +1), high 16 bits by Black
// (border -1); an occupied square holds piece code in both halves.
constexpr int32_t BORDER_CELL = static_cast<int32_t>(0xFFFF0001u);
inline int16_t whiteHalf(int32_t cell) { return static_cast<int16_t>(cell); }
inline int16_t blackHalf(int32_t cell) { return static_cast<int16_t>(cell >> 16); }
inline int pieceOfCell(int32_t cell) { return cell >> 25; }
inline int32_t cellOfPiece(int piece) {
    uint32_t code = static_cast<uint16_t>(static_cast<int16_t>(piece * 512));
    return static_cast<int32_t>((code << 16) | code);
}

// Bitboards: bit 8 * rank + file stands for a square.  SQUARE_BITS gives
// the bit of every square number (0 for the numbers of no square).
using Bitboard = uint64_t;
struct SquareBits {
    Bitboard bit[128];
};
constexpr SquareBits SQUARE_BITS = [] {
    SquareBits t{};
    for (int rank = 0; rank < 8; ++rank)
        for (int file = 0; file < 8; ++file)
            t.bit[16 * rank + file] = Bitboard{1} << (8 * rank + file);
    return t;
}();
// The bit of square code q: 2 x q is the byte offset of its 8-byte entry.
inline Bitboard squareBit(int q) {
    return *reinterpret_cast<const Bitboard*>(reinterpret_cast<const char*>(SQUARE_BITS.bit) +
                                              2 * static_cast<intptr_t>(q));
}
// Index 0 for White's pieces, 1 for Black's.
inline int colourIndex(int piece) { return static_cast<int>(static_cast<uint32_t>(piece) >> 31); }

struct Position {
    int32_t board[BOARD_CELLS];
    float pst[13][128];                  // [piece + 6][square number]
    int32_t checkStamps[13][256];        // [piece + 6][cell]
    PieceList pieceLists[13];            // [piece + 6]
    int32_t listSlot[128];               // [square number]: slot in its piece list
    // The squares of each piece index and of each colour, as the board
    // has them: the attack tests and the capture generators find the
    // first piece on a line with them.
    Bitboard pieceBits[13];              // [piece + 6]; [6] stays empty
    Bitboard colourBits[2];              // [colourIndex]
    RepetitionTable repetition;
    UndoEntry undoStack[UNDO_ENTRIES];
    UndoEntry* undoTop;
    UndoEntry* depthLimit;
    // From epSquare to keys: what a move changes besides the pieces, saved
    // and restored whole through the undo entry (see UndoEntry).
    int32_t epSquare;
    int32_t castling;                    // 1 WQ, 2 WK, 4 BQ, 8 BK
    int32_t halfmoveClock;
    int32_t nonPawnMaterial;
    KeySet keys;
    int32_t sideToMove;                  // +1 White, -1 Black
    int32_t whiteCheckStamp;
    int32_t blackCheckStamp;
    // Plies before the set-up, as the FEN's full-move number counts them
    // (0 when it gives none): the variations are numbered from it.
    int32_t setupPlyOffset;
    // Chess960: 1 when the set-up took Chess960 castling (settings.chess960
    // at the time).  castlingRooks holds the square code of the rook each
    // right castles with, by right index, fixed from the set-up on (read
    // only while the right is held); rookRightsKind is the kind of a rook
    // move made while the mover holds a right: KIND_ROOK_RIGHTS in standard
    // chess, KIND_ROOK_RIGHTS_960 in Chess960.
    int32_t chess960;
    int32_t castlingRooks[CASTLING_RIGHTS];
    int32_t rookRightsKind;
};

// The one game and search record.
extern Position position;

inline PieceList& pieceList(Position* pos, int piece) { return pos->pieceLists[piece + 6]; }
inline int pieceAt(const Position* pos, int code) { return pieceOfCell(pos->board[cellOf(code)]); }
inline int kingSquare(const Position* pos, int side) {
    return pos->pieceLists[side > 0 ? 12 : 0].squares[0];
}
// Plies played since the last set-up.
inline int gamePly(const Position* pos) { return static_cast<int>(pos->undoTop - pos->undoStack); }
// The number of the White move to be made after ply plies since the set-up:
// counted from the FEN's full-move number, or from 1 when it gives none.
inline int moveNumberAfter(const Position* pos, int ply) { return (ply + pos->setupPlyOffset) / 2 + 1; }

// --- Set-up and piece primitives -------------------------------------------
// Results of setupFromFen and setupGameFromFen.  A character that has no
// place in a FEN (in the board, or as the side to move) gives
// SETUP_BAD_CHARACTER.  A text that would not fit the record (a rank of
// more than eight squares, more than eight ranks, a piece list
// overflowing, possibly only after promotions) or that does not have
// exactly one king of each colour is refused with SETUP_ILLEGAL, and a
// board that no game can reach (a rank of fewer than eight squares, fewer
// than eight ranks, more than 8 pawns or 16 men of one colour) with
// SETUP_UNREACHABLE.  setupGameFromFen prints nothing in any failure case;
// the "setboard" command prints ILLEGAL_POSITION_REPLY for each of them,
// and UCI's position command says why.  Accepted texts are trimmed
// silently: a castling right whose king is not on e1/e8 is dropped (a
// missing rook keeps it, the generator tests the corner), and the
// en-passant field is kept only when it names the sixth rank with White to
// move or the third with Black, a pawn of the side not to move stands just
// beyond it and the passed-over square is empty.
//
// In Chess960 (settings.chess960 set) the castling field is X-FEN or
// Shredder-FEN: K, Q, k, q name the outermost rook of the side on that
// wing of its king, a file letter (upper case White, lower case Black) the
// rook on that file of the back rank; "KQkq" of a standard FEN reads the
// same as before.  A right that has no rook of its side on its square, a
// right whose king is not on the back rank, or two rights of one side that
// do not have the king between their rooks give SETUP_BAD_CASTLING: those
// are refused, not trimmed.
constexpr int SETUP_OK = 0;
constexpr int SETUP_BAD_CHARACTER = 1;
constexpr int SETUP_ILLEGAL = 2;
constexpr int SETUP_UNREACHABLE = 3;
constexpr int SETUP_BAD_CASTLING = 4;
constexpr const char ILLEGAL_POSITION_REPLY[] = "tellusererror Illegal position\n";

void clearPosition();
// Makes to a copy of from for another search thread: the undo stack's
// pointers point into the copy's own stack.
void copyPosition(Position* to, const Position* from);
// SETUP_OK or one of the failure codes.  Only parses; the engine calls
// setupGameFromFen, which adds the new-game fallback and the refresh.
int setupFromFen(const char* fen);
// The piece primitives act on the global position (square arguments are
// square codes); the overloads taking a Position are what make/unmake use.
// Defined inline in position/board_ops.h.
inline int putPiece(int square, int piece);
inline int removePiece(int square);
inline int movePiece(int from, int to);
inline void unmovePiece(int now, int orig, int restored);

// Puts back piece lists saved from this record (13 of them) while the board
// holds the same pieces: a takeback that must leave the lists in exactly
// their earlier order.  The list slots follow.
void restorePieceLists(Position* pos, const PieceList* lists);

// --- Make and unmake --------------------------------------------------------
// Neither flips sideToMove; callers negate it after make and before unmake.
// Built with VARNO_CHECK_POSITION, both check the whole record afterwards
// (requirePositionConsistent).  Defined inline in position/make_unmake.h;
// the rare kinds (castling, promotions, en passant) go out of line.
inline void makeMove(Position* pos, const Move& move);
inline void unmakeMove(Position* pos);
// A plain capture (kind 0, a piece on its destination) made and taken back
// with less work: what makeMove and unmakeMove do with such a move.
inline void makeCapture(Position* pos, const Move& move);
inline void unmakeCapture(Position* pos);
void makeSpecialMove(Position* pos, const Move& move);
void unmakeSpecialMove(Position* pos);

// --- Consistency check --------------------------------------------------------
// Recomputes the piece lists, the bitboards, the keys and the material from
// the board and compares them with the record's, and checks the border.
// True when something disagrees, with the first fault found written into
// why; false (and why empty) when all agree.  How many kings there are is not its
// business: a refused set-up may leave any number.
bool positionFault(const Position* pos, char* why, size_t room);
// Prints the fault to standard error and aborts when positionFault finds one.
void requirePositionConsistent(const Position* pos, const char* after);

// --- Chess960 castling ----------------------------------------------------
// Index 0..3 of the right of side on one wing (kingSide true or false).
constexpr int castlingRightIndex(int side, bool kingSide) {
    return (side > 0 ? 0 : 2) + (kingSide ? 1 : 0);
}
constexpr int castlingRightSide(int right) { return right < 2 ? 1 : -1; }
constexpr bool castlingRightKingSide(int right) { return (right & 1) != 0; }
// Drops the Chess960 rights whose rook no longer stands on its square (it
// was captured): the game position says what may still happen.  Inside the
// search such a right may linger until the game move is played; it cannot
// be used (the generator wants the rook on its square, and a rook arriving
// there while the right is held clears it), so only the evaluation's
// shelter term sees it.  Does nothing in standard chess.
void dropLostCastlingRights(Position* pos);
// Writes the FEN castling field ("KQkq", "-"; in Chess960 X-FEN, a rook
// that is not the outermost of its wing by its file letter); returns the
// end, NUL-terminated.
char* writeCastlingField(const Position* pos, char* out);

// --- Move text --------------------------------------------------------------
// Long algebraic notation (Ng1-f3, e7xd8Q+, 0-0); static buffer, valid until
// the next call.  Coordinate notation writes Chess960 castling as the king
// taking its own rook (e1h1), as UCI has it.
const char* moveToText(Move move);
// The engine's move of position pos as the xboard "move" line announces
// it: coordinate notation (e2e4, e7e8q, castling as the king's move e1g1),
// which every GUI reads; in Chess960, where the king may move one square or
// none, castling as O-O or O-O-O.  Static buffer, valid until the next call.
const char* moveLineText(const Position* pos, Move move);
// 1 and the move in *out when exactly one move of [first, last) matches the
// text (coordinate or algebraic notation, castling as O-O, 0-0 or o-o).
int textToMove(const char* text, Move* out, const Move* first, const Move* last);
// Whether a word is meant as a move: reduced as textToMove reduces it, a
// castling form, or a text that ends in a square a1..h8 (a promotion
// letter may follow it).  Says nothing of whether any move matches.
bool looksLikeMoveText(const char* text);
// Coordinate notation (e2e4, e7e8q, e1g1) into buf (>= 6 bytes).
char* moveToCoordinate(Move move, char* buf);

// --- Hash keys and repetition table ----------------------------------------
extern KeySet KeyTable[13][128];          // [piece + 6][square number]
void initKeys();
void seedRandom(uint32_t seed);
uint32_t random32();
uint64_t random64();
bool repetitionAdd(Position* pos);
void repetitionRemove(Position* pos);
int repetitionHome(const Position* pos);

// --- The game ---------------------------------------------------------------
// The FEN of a new game.
extern const char* const START_FEN;

// The undo stack holds the game's plies below the 64 a search may add above
// its root: a game longer than this since the last set-up does not fit.
constexpr int MAX_GAME_PLIES = UNDO_ENTRIES - 1 - 64;

}  // namespace varno

#include "position/board_ops.h"
#include "position/make_unmake.h"
