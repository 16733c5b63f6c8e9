// Takeback commands.
#pragma once


namespace varno {

char** undoCommand(char** args);
char** removeCommand(char** args);

}  // namespace varno
