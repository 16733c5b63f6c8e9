// Game and mode commands.
#pragma once


namespace varno {

// In analyze mode: the analysis starts again on the game position.
void restartAnalysis();
// "quit": stops the search and ends the process with status 0.
[[noreturn]] void quitEngine();
char** goCommand(char** args);
char** moveNowCommand(char** args);
char** newCommand(char** args);
char** setboardCommand(char** args);
char** resultCommand(char** args);
char** exitCommand(char** args);
char** quitCommand(char** args);
char** whiteCommand(char** args);
char** blackCommand(char** args);
char** analyzeCommand(char** args);
char** autoCommand(char** args);
char** forceCommand(char** args);
// Chess960 on or off: the game is left and the start position set up in
// the new mode, the clocks reset, an analysis goes on with it.
void setVariant(bool chess960);

}  // namespace varno
