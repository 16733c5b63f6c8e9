// UCI's "go", "stop" and "ponderhit" and the answer "bestmove".
#pragma once

namespace varno {

// The input loop's wait in UCI mode: short while a timed search runs, so
// that its "bestmove" goes out as soon as it ends.
int uciInputWaitMilliseconds();
// A search the search thread reported finished, in UCI mode.
void uciSearchFinished();
void uciGoCommand(char** args);
void uciStopCommand(char** args);
void uciPonderhitCommand(char** args);
// Answers a "go" still unanswered: stops its search and prints "bestmove".
void finishUciGo();

}  // namespace varno
