// The command interpreter's handlers (internal to the front end).
//
// A handler gets the words after its command word and returns where the
// interpreter goes on: the next word to run as a command, or nullptr when the
// command ends the line.
#pragma once

namespace varno {

using CommandHandler = char** (*)(char** args);

}  // namespace varno
