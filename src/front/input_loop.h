// The main thread's input loop (internal to the front end).
#pragma once

namespace varno {

// Collects lines from standard input and runs them; announces and plays the
// engine's moves when the search thread reports a finished search.
[[noreturn]] void runInputLoop();
// Handles a search the search thread has reported finished.
void handleFinishedSearch();

}  // namespace varno
