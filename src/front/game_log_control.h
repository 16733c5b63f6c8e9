// Closing the game log from the main thread (internal to the front end).
#pragma once

namespace varno {

// Closes the game log file now if the search thread is idle; otherwise the
// search may still be writing to it, and the input loop closes it as soon as
// the search has ended.
void closeGameLog();
void closeGameLogIfPending();

}  // namespace varno
