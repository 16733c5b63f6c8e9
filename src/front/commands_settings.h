// Settings and switches: the commands that set the clocks, tables, books,
// threads and output.
#pragma once

#include <cstdint>


namespace varno {

// Sizes the game's caches for "memory" again when the threads have changed
// since: only while no search runs (the search thread's wake-up).
void applyMemoryShare();
extern int64_t levelMoves, levelTime, levelSeconds;
void levelCommand(const char* moves, const char* time, const char* increment);
void timeCommand(int64_t centiseconds);
char** logCommand(char** args);
char** nologCommand(char** args);
char** debugCommand(char** args);
char** bookCommand(char** args);
char** nobookCommand(char** args);
char** polybookCommand(char** args);
// Puts the Polyglot book at path in use while the search thread is idle (a
// running search is stopped, an analysis starts again with the new book);
// returns the report of setPolyglotBook.
const char* changePolyglotBook(const char* path, bool* failed);
char** hashCommand(char** args);
char** hashpCommand(char** args);
char** hashaCommand(char** args);
char** memoryCommand(char** args);
char** coresCommand(char** args);
char** sdCommand(char** args);
char** stCommand(char** args);
char** npsCommand(char** args);
char** timeWordCommand(char** args);
char** otimCommand(char** args);
char** levelWordCommand(char** args);
char** easyCommand(char** args);
char** hardCommand(char** args);
char** postCommand(char** args);
char** nopostCommand(char** args);

}  // namespace varno
