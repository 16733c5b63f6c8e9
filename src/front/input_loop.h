// The main thread's input loop: line input, splitting and running lines.
#pragma once

namespace varno {

// Collects lines from standard input and runs them; announces and plays the
// engine's moves when the search thread reports a finished search.
[[noreturn]] void runInputLoop();
// The search thread's way to wake the loop when a search has ended:
// openSearchEndNotes once at start-up, before the search thread starts;
// noteSearchEnd after each search (nothing before the opening).
void openSearchEndNotes();
void noteSearchEnd();
// Handles a search the search thread has reported finished.
void handleFinishedSearch();

constexpr int INPUT_LINE_ROOM = 256;
extern char inputLine[INPUT_LINE_ROOM];
extern char* inputCursor;
// Stores one byte of input; true when the line is complete (a newline, or
// 254 bytes stored, in which case the 254th byte stays in the line).
bool collectInputByte(char byte);
// Splits a line at blanks into a NULL-terminated word array; words point into
// the line, which is modified.  Returns the number of words.
constexpr int MAX_LINE_WORDS = INPUT_LINE_ROOM / 2 + 2;
int splitWords(char* line, char** words);
// Splits and interprets inputLine, then empties it.
void runInputLine();

}  // namespace varno
