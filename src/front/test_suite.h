// Test suites: EPD positions searched for their best moves.
#pragma once

#include <cstdint>

#include "position/position.h"
#include "search/search_record.h"

namespace varno {

// What a suite position expects: the first move of its "bm" operand, and
// every move of an operand that lists several (count 0 for one); the root
// search takes any of them as the expected move.
constexpr int EXPECTED_MOVES_ROOM = 8;
extern Move expectedMove;
extern Move expectedMoves[EXPECTED_MOVES_ROOM];
extern int expectedMoveCount;
bool isExpectedMove(const Move& m);
// When the expected move last became best (microseconds into the search,
// 0: it is not best) and the nodes searched by then.
extern int64_t solutionTime;
extern int64_t solutionNodes;
// The suite's hook on the main search's new best moves: remembers when the
// expected move became best; once it has been best before, stops the search
// after 8 s, and stops it at half the hard limit.
void recordSolution(SearchRecord* s, const Move& best);

// Copies the operand of opcode ("bm ", "id ", "c0 ") in an EPD line into out
// (room for outRoom bytes); empty when the opcode is absent.
void extractEpdField(char* out, int outRoom, const char* line, const char* opcode);
// Reads a "bm" operand against rootMoves into expectedMove (and, for several
// moves, expectedMoves); text matching no move leaves both as they were.
void readExpectedMoves(const char* text);
void testCommand(const char* match);
void benchSearchCommand();

}  // namespace varno
