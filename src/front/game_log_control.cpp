// The game log file is written by the search thread during a search; the
// main thread closes it only while the search thread is idle.
#include <cstdio>

#include "front/game_log_control.h"
#include "front/search_thread.h"
#include "search/gamelog.h"

namespace varno {

static bool closePending = false;

void closeGameLog() {
    if (!isSearchIdle()) {
        closePending = true;
        return;
    }
    closePending = false;
    if (gameLogFile != nullptr) {
        fclose(gameLogFile);
        gameLogFile = nullptr;
    }
}

void closeGameLogIfPending() {
    if (closePending && isSearchIdle()) closeGameLog();
}

}  // namespace varno
