// The Universal Chess Interface: mode, line input and its commands.
#pragma once

namespace varno {

// A run whose first command is "uci" speaks UCI for the rest of the run: the
// same input loop, search thread, search and time guard, other texts.
constexpr const char* AUTHOR_TEXT = "Quennick";
extern bool uciMode;
// Enters UCI mode when words are the run's first command and it is "uci";
// true when it did (the line is then answered).
bool startUciIfFirst(char** words);
// One byte of input in UCI mode; a complete line is run.
void takeUciByte(char byte);
// Runs one UCI line (NUL-terminated; split in place).
void runUciLine(char* line);
// UCI commands (the words after the command word, NULL-terminated).
void uciIdentify(char** args);
void uciSetoptionCommand(char** args);

}  // namespace varno
