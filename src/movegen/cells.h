// Small inline helpers shared by the generators, the attack tests and the
// check-square maps.  Everything works on square codes (4 x square number),
// so a step of +4 is one file and +64 one rank.
#pragma once

#include <cstdint>

#include "position/position.h"

namespace varno {

#if defined(__GNUC__)
#define VARNO_INLINE inline __attribute__((always_inline))
#else
#define VARNO_INLINE inline
#endif

// A square code is four times the square number, which is the byte offset
// of its entry in every table of 4-byte entries indexed by square number
// (board cells from cell 34, piece-square rows, check-map rows from entry
// 34).  Addressing by byte offset saves a shift per cell.
VARNO_INLINE int32_t cellAt(const int32_t* firstCell, int q) {
    return *reinterpret_cast<const int32_t*>(reinterpret_cast<const char*>(firstCell) + q);
}

// White's view of the cell of square code q: 0 empty, < 0 black piece,
// > 0 white piece or border (+1).
VARNO_INLINE int whiteCell(const Position* pos, int q) {
    return static_cast<int16_t>(cellAt(pos->board + CELL_OFFSET, q));
}

// Black's view: 0 empty, > 0 white piece, < 0 black piece or border (-1).
VARNO_INLINE int blackCell(const Position* pos, int q) {
    return static_cast<int16_t>(cellAt(pos->board + CELL_OFFSET, q) >> 16);
}

// The sides, as the template argument of code written once for both
// colours: the sign of the side to move and of its piece indices.
constexpr int WHITE = +1;
constexpr int BLACK = -1;

// The mover's view: its own half of the cell, and the sign test for an
// enemy piece in it (the border reads as an own piece, so it never passes).
template <int SIDE>
VARNO_INLINE int ownCell(const Position* pos, int q) {
    if constexpr (SIDE > 0)
        return whiteCell(pos, q);
    else
        return blackCell(pos, q);
}

template <int SIDE>
VARNO_INLINE bool isEnemy(int v) {
    if constexpr (SIDE > 0)
        return v < 0;
    else
        return v > 0;
}

// Both halves: 0 only for an empty square of the board.
VARNO_INLINE int32_t wholeCell(const Position* pos, int q) {
    return cellAt(pos->board + CELL_OFFSET, q);
}

VARNO_INLINE float pstOf(const Position* pos, int piece, int q) {
    return *reinterpret_cast<const float*>(reinterpret_cast<const char*>(pos->pst[piece + 6]) + q);
}

// The piece-square entry of the piece whose code (piece index x 512, as
// either half of its cell holds it) is pieceCode, on square code q.  A
// table row is 128 floats, 512 bytes, so the code is the byte offset of
// the piece's row from the row of index 0: a capture's victim is looked up
// straight from the cell it stands in.
static_assert(sizeof(Position::pst[0]) == 512);
VARNO_INLINE float pstOfCode(const Position* pos, int pieceCode, int q) {
    return *reinterpret_cast<const float*>(reinterpret_cast<const char*>(pos->pst[6]) +
                                           static_cast<intptr_t>(pieceCode) + q);
}

// The check-square map of a piece index, addressed by square code through
// mapEntry / markEntry.
VARNO_INLINE const int32_t* checkMap(const Position* pos, int piece) {
    return pos->checkStamps[piece + 6] + CELL_OFFSET;
}

VARNO_INLINE int32_t* checkMapForWrite(Position* pos, int piece) {
    return pos->checkStamps[piece + 6] + CELL_OFFSET;
}

VARNO_INLINE int32_t mapEntry(const int32_t* map, int q) { return cellAt(map, q); }

VARNO_INLINE void markEntry(int32_t* map, int q, int32_t stamp) {
    *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(map) + q) = stamp;
}

// Writes one move record.  The score is formed in double precision by the
// caller and rounded to float here, once.
VARNO_INLINE Move* storeMove(Move* out, double score, int piece, bool checks, bool captures,
                             int kind, int from, int to) {
    out->score = static_cast<float>(score);
    out->piece = static_cast<int8_t>(piece);
    out->checks = checks;
    out->captures = captures;
    out->kind = static_cast<uint8_t>(kind);
    out->from = from;
    out->to = to;
    return out + 1;
}

}  // namespace varno
