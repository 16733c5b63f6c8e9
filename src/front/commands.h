// The command interpreter's handlers (internal to the front end).
//
// A handler gets the words after its command word and returns where the
// interpreter goes on: the next word to run as a command, or nullptr when the
// command ends the line.
#pragma once

namespace varno {

using CommandHandler = char** (*)(char** args);

// Game and mode commands (commands_game.cpp).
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

// Takeback (commands_takeback.cpp).
char** undoCommand(char** args);
char** removeCommand(char** args);

// Settings and switches (commands_settings.cpp).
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

// Protocol texts (commands_protocol.cpp).
char** helpCommand(char** args);
char** pingCommand(char** args);
char** protoverCommand(char** args);
char** variantCommand(char** args);
char** nameCommand(char** args);
char** xboardCommand(char** args);
char** ignoredCommand(char** args);
char** ignoredWithArgumentCommand(char** args);
char** ignoredLineCommand(char** args);
char** hintCommand(char** args);

// Engine options (xboard_options.cpp): the "feature option" lines of
// "protover" and the "option" command.
void printXboardOptionFeatures();
char** optionCommand(char** args);

// Developer commands (commands_developer.cpp).
char** minmaxbookCommand(char** args);
char** testWordCommand(char** args);
char** benchsearchWordCommand(char** args);
char** benchWordCommand(char** args);
char** perftWordCommand(char** args);
char** divideWordCommand(char** args);
char** evalWordCommand(char** args);

}  // namespace varno
