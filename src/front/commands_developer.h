// Developer commands: book rescoring, test suites, benchmarks, perft and
// the evaluation file.
#pragma once


namespace varno {

char** minmaxbookCommand(char** args);
char** testWordCommand(char** args);
char** benchsearchWordCommand(char** args);
char** benchWordCommand(char** args);
char** perftWordCommand(char** args);
char** divideWordCommand(char** args);
char** evalWordCommand(char** args);

}  // namespace varno
