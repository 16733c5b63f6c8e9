// The protocol's texts: help, ping, protover and the ignored commands.
#pragma once


namespace varno {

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

}  // namespace varno
