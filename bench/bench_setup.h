// What the search benchmarks share: the engine set up as start-up sets it
// up, with the book, the thinking output and the game log off, so that a
// benchmark times the searches alone and repeats them exactly.
#pragma once

#include "book/book_file.h"
#include "eval/eval.h"
#include "front/engine_main.h"
#include "position/position.h"
#include "search/gamelog.h"
#include "search/thinking.h"

inline void prepareBenchEngine() {
    varno::initEvalTables();
    varno::initKeys();
    varno::sizeStartupTables();
    varno::bookDisabled = true;
    varno::postEnabled = false;
    varno::gameLogEnabled = false;
}
