// Engine options of the xboard protocol.
#pragma once


namespace varno {

// "protover" and the "option" command.
void printXboardOptionFeatures();
char** optionCommand(char** args);

}  // namespace varno
