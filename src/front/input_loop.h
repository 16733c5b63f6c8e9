// The main thread's input loop (internal to the front end).
#pragma once

namespace varno {

// Collects lines from standard input and runs them; announces and plays the
// engine's moves when the search thread reports a finished search.
[[noreturn]] void runInputLoop();
// The search thread's way to wake the loop when a search has ended:
// openSearchEndNotes once at start-up, before the search thread starts;
// noteSearchEnd after each search (nothing before the opening).
void openSearchEndNotes();
void noteSearchEnd();
// Handles a search the search thread has reported finished.
void handleFinishedSearch();

}  // namespace varno
