// Test suites: EPD positions searched for their best moves.
#pragma once

namespace varno {

// Copies the operand of opcode ("bm ", "id ", "c0 ") in an EPD line into out
// (room for outRoom bytes); empty when the opcode is absent.
void extractEpdField(char* out, int outRoom, const char* line, const char* opcode);
// Reads a "bm" operand against rootMoves into expectedMove (and, for several
// moves, expectedMoves); text matching no move leaves both as they were.
void readExpectedMoves(const char* text);
void testCommand(const char* match);
void benchSearchCommand();

}  // namespace varno
