// The game log: a file per game with the board and the thinking lines.
#pragma once

#include <cstdio>

#include "position/position.h"
#include "position/relaxed_atomic.h"

namespace varno {

extern RelaxedAtomic<bool> gameLogEnabled;
extern FILE* gameLogFile;
// been created since).
void openGameLog();
// A line for the log before the diagram of the next search: the reply a
// ponder search expects; empty for every other search.  Set while no
// search runs (the front end's wakeSearch).
constexpr int GAME_LOG_NOTE_ROOM = 64;
extern char gameLogNote[GAME_LOG_NOTE_ROOM];
void writeBoardDiagram(const Position* pos, FILE* file);
char* positionLine(const Position* pos, char* out);

}  // namespace varno
