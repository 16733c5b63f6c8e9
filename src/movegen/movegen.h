// Move generation: attack tests, full move generation, capture generation,
// check-square maps and move sorting.
#pragma once

#include <cstdint>

#include "position/position.h"

namespace varno {

bool attackedByWhite(const Position* pos, int square);
bool attackedByBlack(const Position* pos, int square);
// side > 0: is the white king attacked; otherwise the black king.
bool kingAttacked(const Position* pos, int side);

// Pseudo-legal moves of the side to move, written from out; returns the end.
Move* generateMoves(Position* pos, Move* out);
// Captures and queen promotions for the quiescence search.
Move* generateCaptures(Position* pos, Move* out);

// Marks the check squares around the king of colour sideToMove for the other
// colour's pieces; true if that king is attacked.
bool updateCheckMap(Position* pos);

// Orders the moves of [first, end) by score, best first for side (highest
// for White, lowest for Black): the first `ordered` entries come out in
// order and no later entry is better than the last of them; the rest is
// only partitioned.  The searches order SORTED_MOVES.
constexpr int SORTED_MOVES = 5;
void sortMoves(Move* first, Move* end, int side, int ordered);
// The two directions of the sort: sub-ranges that begin at or beyond
// orderedEnd are not refined.
void sortAscending(Move* first, Move* end, const Move* orderedEnd);
void sortDescending(Move* first, Move* end, const Move* orderedEnd);

// Legality of a generated move of the side to move, tested on the board cells
// alone: false if it would leave the mover's king attacked.  Gives the same
// answer as makeMove followed by kingAttacked, at a fraction of the cost.
bool moveKeepsKingSafe(Position* pos, const Move& move);

// Perft: legal move sequences of the given length from the current position.
uint64_t perft(Position* pos, int depth);
// The "perft" and "divide" commands on the game position: with divide, one
// line per legal root move first; then the count, time and rate.
void perftCommand(int depth, bool divide);

}  // namespace varno
