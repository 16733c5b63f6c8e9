// Bitboard tables of move generation, built at compile time: for every
// square the squares of each of the eight rays from it, and the squares a
// knight, a king or a pawn of either colour there attacks.  With the
// position's bitboards they find the first piece on a ray, or tell that a
// piece has nothing to capture, with one or two instructions.
//
// The tables are indexed by square number (128 entries, those of no square
// empty), and read by square code: 2 x the code is the byte offset of an
// 8-byte entry.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "movegen/cells.h"
#include "position/position.h"

namespace varno {

struct SquareTable {
    Bitboard bits[128];
};

namespace bit_tables {

constexpr bool onBoard(int file, int rank) {
    return file >= 0 && file < 8 && rank >= 0 && rank < 8;
}

// The squares from (file, rank) in steps of (df, dr) up to the edge; with
// once, only the first.
constexpr SquareTable steps(int df, int dr, bool once) {
    SquareTable t{};
    for (int rank = 0; rank < 8; ++rank)
        for (int file = 0; file < 8; ++file) {
            Bitboard b = 0;
            for (int f = file + df, r = rank + dr; onBoard(f, r); f += df, r += dr) {
                b |= Bitboard{1} << (8 * r + f);
                if (once) break;
            }
            t.bits[16 * rank + file] = b;
        }
    return t;
}

constexpr SquareTable unite(std::initializer_list<SquareTable> tables) {
    SquareTable t{};
    for (const SquareTable& u : tables)
        for (int i = 0; i < 128; ++i) t.bits[i] |= u.bits[i];
    return t;
}

}  // namespace bit_tables

// A square-code step (+4 one file, +64 one rank) as file and rank steps.
constexpr int rankStep(int d) { return d >= 60 ? 1 : d <= -60 ? -1 : 0; }
constexpr int fileStep(int d) { return (d - 64 * rankStep(d)) / 4; }

template <int D>
constexpr SquareTable RAY = bit_tables::steps(fileStep(D), rankStep(D), false);

constexpr SquareTable ORTHOGONAL_LINES = bit_tables::unite({RAY<4>, RAY<64>, RAY<-4>, RAY<-64>});
constexpr SquareTable DIAGONAL_LINES = bit_tables::unite({RAY<68>, RAY<60>, RAY<-68>, RAY<-60>});
constexpr SquareTable QUEEN_LINES = bit_tables::unite({ORTHOGONAL_LINES, DIAGONAL_LINES});
namespace bit_tables {
constexpr SquareTable step(int df, int dr) { return steps(df, dr, true); }
constexpr SquareTable KING = unite({step(1, 0), step(-1, 0), step(0, 1), step(0, -1), step(1, 1),
                                    step(1, -1), step(-1, 1), step(-1, -1)});
constexpr SquareTable KNIGHT = unite({step(1, 2), step(2, 1), step(2, -1), step(1, -2),
                                      step(-1, -2), step(-2, -1), step(-2, 1), step(-1, 2)});
}  // namespace bit_tables

constexpr SquareTable KING_TARGETS = bit_tables::KING;
constexpr SquareTable KNIGHT_TARGETS = bit_tables::KNIGHT;
// The two squares a pawn of each colour attacks.
constexpr SquareTable WHITE_PAWN_TARGETS =
    bit_tables::unite({bit_tables::step(1, 1), bit_tables::step(-1, 1)});
constexpr SquareTable BLACK_PAWN_TARGETS =
    bit_tables::unite({bit_tables::step(1, -1), bit_tables::step(-1, -1)});

// The entry of square code q.
VARNO_INLINE Bitboard tableBits(const SquareTable& table, int q) {
    return *reinterpret_cast<const Bitboard*>(reinterpret_cast<const char*>(table.bits) +
                                              2 * static_cast<intptr_t>(q));
}

// The square code of a bit index (8 * rank + file), looked up: one load in
// place of the shifts and masks that take the bit apart.
struct BitCodes {
    int32_t code[64];
};
constexpr BitCodes BIT_CODES = [] {
    BitCodes t{};
    for (int bit = 0; bit < 64; ++bit) t.code[bit] = ((bit & 56) << 3) | ((bit & 7) << 2);
    return t;
}();
VARNO_INLINE int codeOfBit(int bit) { return BIT_CODES.code[bit]; }

// The bit of the nearest square of `squares` (not empty) along a ray in
// direction D: rays in a positive direction run towards higher bits.
template <int D>
VARNO_INLINE int nearestBit(Bitboard squares) {
    return D > 0 ? __builtin_ctzll(squares) : 63 - __builtin_clzll(squares);
}

VARNO_INLINE Bitboard occupiedBits(const Position* pos) {
    return pos->colourBits[0] | pos->colourBits[1];
}

}  // namespace varno
