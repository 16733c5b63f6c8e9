// The search at the limits of its fixed-size records: a repetition table
// with no free slot, and an undo stack with little room left above a long
// game.  A search that loops or writes past a record is run in a child
// process, so that a hang fails the test instead of stopping the suite.
#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

#include "position/position.h"
#include "search/iterate.h"
#include "search/search_record.h"
#include "search/timeman.h"


#include "search_fixture.h"

namespace {

using namespace varno;
using namespace search_test;

// Runs body in a child process; the child's exit status, or -1 if it was
// still running after the time-out and had to be killed.
template <class Body>
int inChild(Body body, int timeoutSeconds) {
    fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    for (int waited = 0; waited < timeoutSeconds * 10; waited++) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        usleep(100000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

// A game and its search path stay below 1024 positions, but nothing else
// keeps the table from filling: then every probe of a new position finds
// neither its key nor an empty slot.  The search must still end, and leave
// the table as it found it.
TEST(SearchLimits, FullRepetitionTableDoesNotHangTheSearch) {
    prepareSearch("4k3/8/8/8/8/8/4P3/4K3 w - -");
    const int status = inChild([] {
        Position* pos = P();
        // Keys no position of this search has.
        for (int i = 0; i < REPETITION_SLOTS; i++)
            pos->repetition.slots[i] = 0x5A5A000000000000ull + static_cast<uint64_t>(i);
        RepetitionTable before = pos->repetition;
        softTimeLimit = hardTimeLimit = 0;
        iterate(4 * 256);
        if (std::memcmp(&before, &pos->repetition, sizeof before) != 0) return 2;
        return isNoMove(mainSearch.bestMove) ? 3 : 0;
    }, 20);
    EXPECT_NE(status, -1) << "the search did not end within 20 s";
    EXPECT_NE(status, 2) << "the search changed the full table";
    EXPECT_NE(status, 3) << "the search found no move";
    EXPECT_EQ(status, 0);
}

// 1,000 plies of the game on the undo stack leave the search 23 entries: it
// must search within them, restore the stack and find a move.
TEST(SearchLimits, SearchAboveALongGameStaysInsideTheUndoStack) {
    prepareSearch("4k3/8/8/8/8/8/4P3/4K3 w - -");
    const int status = inChild([] {
        Position* pos = P();
        const char* shuffle[] = {"e1d1", "e8d8", "d1e1", "d8e8"};
        for (int ply = 0; ply < 1000; ply++) play(findMove(shuffle[ply % 4]));
        if (gamePly(pos) != 1000) return 10;
        UndoEntry* const top = pos->undoTop;
        int32_t board[BOARD_CELLS];
        std::memcpy(board, pos->board, sizeof board);
        // Fixed depth beyond the room left; the clock ends it if the depth
        // does not.
        softTimeLimit = hardTimeLimit = 500000;
        iterate(40 * 256);
        if (pos->undoTop != top || std::memcmp(board, pos->board, sizeof board) != 0) return 2;
        if (isNoMove(mainSearch.bestMove)) return 3;
        return 0;
    }, 60);
    EXPECT_NE(status, -1) << "the search did not end within 60 s";
    EXPECT_NE(status, 10) << "the game could not be played";
    EXPECT_NE(status, 2) << "the search left the undo stack or the board changed";
    EXPECT_NE(status, 3) << "the search found no move";
    EXPECT_EQ(status, 0);
}

}  // namespace
