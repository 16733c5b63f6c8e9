// Syzygy endgame tables through Debian's libfathom (tbprobe.h).  This file
// is the only one that includes the library's header.
//
// What the library does and does not do, and how the prober deals with it:
// - tb_init scans the folders of a path for the tables' names, keeps the
//   files it finds and sets TB_LARGEST; it returns true even when it found
//   none.  A file whose size is no table's it skips, printing lines of its
//   own (one "info string Incomplete tablebase file ..." on standard
//   output, in xboard mode too); those are swallowed here, and the
//   prober's report names the file instead.
// - A table is mapped on its first probe, with no lock in Debian's build:
//   every probe here takes probeMutex, so that the search threads can probe
//   at once.  A file that is no table of its kind (a DTZ file renamed, a
//   wrong magic) fails the probe that maps it, with "Corrupted table." on
//   standard error; the prober reads the first bytes of every file itself,
//   counts only real WDL tables, and never asks the library about the
//   material of one it refused (a probe of other material can still reach
//   it through a capture, and fails).
// - tb_probe_wdl answers only for a half-move clock of 0 and no castling
//   rights; tb_probe_root is not thread safe and runs only at the root of a
//   search, before its helpers start.  The library asserts on positions no
//   game can reach: the prober asks only about positions with exactly one
//   king a side, no pawn on the first or last rank, and the side not to
//   move not in check.
#include "search/tablebase.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "movegen/movegen.h"
#include "search/thinking.h"
#include "search/ttable.h"

#if VARNO_TABLEBASES
#include <tbprobe.h>
#endif

namespace varno {

int tablebaseMen = 0;
RelaxedAtomic<int> tablebaseProbeDepth = TABLEBASE_PROBE_DEPTH_DEFAULT;
RelaxedAtomic<bool> tablebaseRule50 = true;

namespace {

constexpr int PATH_ROOM = 4096;
constexpr int REPORT_ROOM = 1024;
constexpr int MOST_TABLE_MEN = 7;
// Each folder is searched for some 1500 names: a path of more is refused.
constexpr int MOST_FOLDERS = 32;

char currentPath[PATH_ROOM] = "";
// Every call into the library holds it.
pthread_mutex_t probeMutex = PTHREAD_MUTEX_INITIALIZER;
char report[REPORT_ROOM];
// Probes the tables answered, counted under probeMutex like the probes
// themselves (a plain count: ThreadSanitizer, which cannot look into the
// library, sees through it that every probe holds the lock).
uint64_t hits = 0;

#if VARNO_TABLEBASES

// Material of a side as the tables' names spell it: the count of each of
// queen, rook, bishop, knight and pawn, in that order.
constexpr int NAME_PIECES = 5;
constexpr char NAME_LETTERS[NAME_PIECES + 1] = "QRBNP";

// A table's material signature: the counts of both sides packed, three
// bits each (White's in the low 15 bits).  The prober keeps the signatures
// of the tables it refused.
constexpr int REFUSED_ROOM = 64;
uint32_t refusedSignatures[REFUSED_ROOM];
int refusedCount = 0;

uint32_t signatureOf(const int* white, const int* black) {
    uint32_t s = 0;
    for (int i = 0; i < NAME_PIECES; i++)
        s |= static_cast<uint32_t>(white[i]) << (3 * i) | static_cast<uint32_t>(black[i]) << (15 + 3 * i);
    return s;
}


// The first bytes of every WDL table (the library's magic).
constexpr unsigned char WDL_MAGIC[4] = {0x71, 0xe8, 0x23, 0x5d};
// The library's completeness test: a table is 16 bytes beyond a multiple
// of 64.
constexpr off_t TABLE_SIZE_MODULUS = 64, TABLE_SIZE_REST = 16;

enum FileState { FILE_ABSENT, FILE_TABLE, FILE_INCOMPLETE, FILE_NOT_WDL };

FileState examineFile(const char* name) {
    const int fd = open(name, O_RDONLY);
    if (fd < 0) return FILE_ABSENT;
    struct stat st;
    FileState state = FILE_TABLE;
    unsigned char magic[4];
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) state = FILE_ABSENT;
    else if (st.st_size % TABLE_SIZE_MODULUS != TABLE_SIZE_REST) state = FILE_INCOMPLETE;
    else if (read(fd, magic, sizeof magic) != static_cast<ssize_t>(sizeof magic) ||
             std::memcmp(magic, WDL_MAGIC, sizeof magic) != 0)
        state = FILE_NOT_WDL;
    close(fd);
    return state;
}

// What the scan of a path found.
struct Scan {
    int tables;
    int largest;
    int skipped;
    char skippedText[REPORT_ROOM / 2];
    size_t skippedLength;
};

void noteSkipped(Scan* scan, const char* name, const char* why) {
    scan->skipped++;
    const size_t room = sizeof scan->skippedText - scan->skippedLength;
    const int n = snprintf(scan->skippedText + scan->skippedLength, room, "%s%s (%s)",
                           scan->skipped > 1 ? ", " : "", name, why);
    if (n > 0 && static_cast<size_t>(n) < room) scan->skippedLength += static_cast<size_t>(n);
}

// The table of one material in the folders of the path, as the library
// looks for it: the first folder that holds a file of that name.
void scanTable(const char* path, const int* white, const int* black, Scan* scan) {
    char name[32];
    char* p = name;
    *p++ = 'K';
    for (int i = 0; i < NAME_PIECES; i++)
        for (int k = 0; k < white[i]; k++) *p++ = NAME_LETTERS[i];
    *p++ = 'v';
    *p++ = 'K';
    for (int i = 0; i < NAME_PIECES; i++)
        for (int k = 0; k < black[i]; k++) *p++ = NAME_LETTERS[i];
    *p = '\0';
    const char* folder = path;
    while (*folder != '\0') {
        const char* end = std::strchr(folder, ':');
        const size_t length = end ? static_cast<size_t>(end - folder) : std::strlen(folder);
        if (length > 0) {
            char file[PATH_ROOM + 40];
            snprintf(file, sizeof file, "%.*s/%s.rtbw", static_cast<int>(length), folder, name);
            const FileState state = examineFile(file);
            if (state != FILE_ABSENT) {
                int men = 2;
                for (int i = 0; i < NAME_PIECES; i++) men += white[i] + black[i];
                if (state == FILE_TABLE) {
                    scan->tables++;
                    if (men > scan->largest) scan->largest = men;
                } else {
                    noteSkipped(scan, file, state == FILE_INCOMPLETE ? "incomplete" : "not a WDL table");
                    if (refusedCount < REFUSED_ROOM)
                        refusedSignatures[refusedCount++] = signatureOf(white, black);
                }
                return;
            }
        }
        if (!end) break;
        folder = end + 1;
    }
}

// The materials of one side with pieces men (counts per name letter), each
// given to visit once, in the order of the name letters.
template <typename Visit>
void eachMaterial(int pieces, int from, int* counts, Visit visit) {
    if (pieces == 0) {
        visit();
        return;
    }
    for (int i = from; i < NAME_PIECES; i++) {
        counts[i]++;
        eachMaterial(pieces - 1, i, counts, visit);
        counts[i]--;
    }
}

// A material with as many men on both sides is named once: with the side
// whose letters come first in "QRBNP" order first.  The library opens no
// other name.
bool namedOnce(const int* white, const int* black) {
    for (int i = 0; i < NAME_PIECES; i++)
        if (white[i] != black[i]) return white[i] > black[i];
    return true;
}

void scanPath(const char* path, Scan* scan) {
    for (int pieces = 1; pieces <= MOST_TABLE_MEN - 2; pieces++) {
        for (int whitePieces = pieces; 2 * whitePieces >= pieces; whitePieces--) {
            int white[NAME_PIECES] = {}, black[NAME_PIECES] = {};
            eachMaterial(whitePieces, 0, white, [&] {
                eachMaterial(pieces - whitePieces, 0, black, [&] {
                    if (2 * whitePieces == pieces && !namedOnce(white, black)) return;
                    scanTable(path, white, black, scan);
                });
            });
        }
    }
}

// tb_init with the library's own lines swallowed, on standard output and
// on standard error: the report says what they would.  No search runs, so
// nothing else writes meanwhile.
bool initLibrary(const char* path) {
    fflush(stdout);
    fflush(stderr);
    const int null = open("/dev/null", O_WRONLY);
    const int savedOut = null >= 0 ? dup(STDOUT_FILENO) : -1;
    const int savedErr = null >= 0 ? dup(STDERR_FILENO) : -1;
    if (savedOut >= 0) dup2(null, STDOUT_FILENO);
    if (savedErr >= 0) dup2(null, STDERR_FILENO);
    pthread_mutex_lock(&probeMutex);
    const bool ok = tb_init(path);
    pthread_mutex_unlock(&probeMutex);
    fflush(stdout);
    fflush(stderr);
    if (savedOut >= 0) {
        dup2(savedOut, STDOUT_FILENO);
        close(savedOut);
    }
    if (savedErr >= 0) {
        dup2(savedErr, STDERR_FILENO);
        close(savedErr);
    }
    if (null >= 0) close(null);
    return ok;
}

// Fathom's square numbers are the bitboards' bit numbers (a1 0, h8 63).
inline int codeOfTableSquare(unsigned square) {
    return squareCode(static_cast<int>(square & 7), static_cast<int>(square >> 3));
}

struct TableArgs {
    uint64_t white, black, kings, queens, rooks, bishops, knights, pawns;
    unsigned ep;
    bool turn;
};

constexpr Bitboard FIRST_AND_LAST_RANK = 0xff000000000000ffULL;

inline Bitboard bitsOf(const Position* pos, int piece) {
    return pos->pieceBits[6 + piece] | pos->pieceBits[6 - piece];
}

int menOf(const Position* pos) {
    return __builtin_popcountll(pos->colourBits[0] | pos->colourBits[1]);
}

// The position as the library takes it; false for one it may not be asked
// about.  The en-passant square is passed only when the pawn that has just
// stepped is the side not to move's (after a null move it is not).
bool tableArgs(const Position* pos, TableArgs* a) {
    const int side = pos->sideToMove;
    if (pos->castling != 0 || menOf(pos) > tablebaseMen) return false;
    if (pos->pieceLists[6 + KING].count != 1 || pos->pieceLists[6 - KING].count != 1) return false;
    a->pawns = bitsOf(pos, PAWN);
    if (a->pawns & FIRST_AND_LAST_RANK) return false;
    if (kingAttacked(pos, -side)) return false;
    a->white = pos->colourBits[0];
    a->black = pos->colourBits[1];
    a->kings = bitsOf(pos, KING);
    a->queens = bitsOf(pos, QUEEN);
    a->rooks = bitsOf(pos, ROOK);
    a->bishops = bitsOf(pos, BISHOP);
    a->knights = bitsOf(pos, KNIGHT);
    a->turn = side > 0;
    a->ep = 0;
    if (pos->epSquare != 0 && pieceAt(pos, pos->epSquare) == -side * PAWN) {
        const int passed = pos->epSquare + 64 * side;
        a->ep = static_cast<unsigned>(8 * rankOf(passed) + fileOf(passed));
    }
    return true;
}

bool refusedMaterial(const Position* pos) {
    if (refusedCount == 0) return false;
    int white[NAME_PIECES], black[NAME_PIECES];
    const int pieces[NAME_PIECES] = {QUEEN, ROOK, BISHOP, KNIGHT, PAWN};
    for (int i = 0; i < NAME_PIECES; i++) {
        white[i] = pos->pieceLists[6 + pieces[i]].count;
        black[i] = pos->pieceLists[6 - pieces[i]].count;
    }
    const uint32_t one = signatureOf(white, black), other = signatureOf(black, white);
    for (int i = 0; i < refusedCount; i++)
        if (refusedSignatures[i] == one || refusedSignatures[i] == other) return true;
    return false;
}

unsigned promotionOf(const Move& m) {
    switch (m.kind) {
    case KIND_PROMO_QUEEN: return TB_PROMOTES_QUEEN;
    case KIND_PROMO_ROOK: return TB_PROMOTES_ROOK;
    case KIND_PROMO_BISHOP: return TB_PROMOTES_BISHOP;
    case KIND_PROMO_KNIGHT: return TB_PROMOTES_KNIGHT;
    default: return TB_PROMOTES_NONE;
    }
}

// The fifty-move count at which the last zeroing move of a safe win comes.
constexpr int LAST_SAFE_ZEROING = 99;

// A result of the tables for the side to move as a score class: 2 won, 1
// drawn, 0 lost, with the fifty-move rule as the option says.
int resultClass(unsigned wdl) {
    switch (wdl) {
    case TB_WIN: return 2;
    case TB_CURSED_WIN: return tablebaseRule50 ? 1 : 2;
    case TB_DRAW: return 1;
    case TB_BLESSED_LOSS: return tablebaseRule50 ? 1 : 0;
    default: return 0;
    }
}

// The ranks of the root moves: better results rank higher.
constexpr int RANK_LOSS = 0, RANK_DRAW = 2, RANK_EDGE_WIN = 3, RANK_WIN = 4;

// The rank of a root move from the library's WDL (with the root's
// fifty-move count already applied) and its DTZ counted from the root, d
// plies to the capture, pawn move or mate that starts the count again.  A
// win whose zeroing move comes with the count at 100 is "at the edge": the
// DTZ tables can be a ply short near a mate (a game kept at the edge all the
// way was drawn by the rule one ply before the mate), so such a win is
// taken only when there is no safer one; the moves at the edge all have
// the same DTZ.  Without the rule every win is a win, every loss a loss.
int rootRank(unsigned wdl, unsigned d, int clock) {
    switch (wdl) {
    case TB_WIN:
        return !tablebaseRule50 || clock + static_cast<int>(d) <= LAST_SAFE_ZEROING ? RANK_WIN : RANK_EDGE_WIN;
    case TB_CURSED_WIN: return tablebaseRule50 ? RANK_DRAW : RANK_WIN;
    case TB_DRAW: return RANK_DRAW;
    case TB_BLESSED_LOSS: return tablebaseRule50 ? RANK_DRAW : RANK_LOSS;
    default: return RANK_LOSS;
    }
}

#endif  // VARNO_TABLEBASES

inline float classScore(int resultClass) {
    return resultClass == 2 ? TABLEBASE_WIN : resultClass == 0 ? -TABLEBASE_WIN : 0.0f;
}

inline float rankScore(int rank) {
    return rank >= 3 ? TABLEBASE_WIN : rank == 2 ? 0.0f : -TABLEBASE_WIN;
}

// The root moves the tables ranked, with their ranks.
Move rankedMoves[MAX_MOVES];
int rankedClasses[MAX_MOVES];
int rankedCount = 0;
bool rootRanked = false;

}  // namespace

const char* tablebasePath() { return currentPath; }

uint64_t tablebaseHits() {
    pthread_mutex_lock(&probeMutex);
    const uint64_t n = hits;
    pthread_mutex_unlock(&probeMutex);
    return n;
}

void startTablebaseSearch() {
    pthread_mutex_lock(&probeMutex);
    hits = 0;
    pthread_mutex_unlock(&probeMutex);
    rootRanked = false;
    rankedCount = 0;
}

bool tablebaseRootRanked() { return rootRanked; }

const char* setTablebasePath(const char* path) {
    if (path == nullptr || std::strcmp(path, "<empty>") == 0) path = "";
    tablebaseMen = 0;
    if (std::strlen(path) >= PATH_ROOM) {
        currentPath[0] = '\0';
        snprintf(report, sizeof report, "Syzygy path longer than %d bytes refused: tablebases off",
                 PATH_ROOM - 1);
        return report;
    }
    int folders = 1;
    for (const char* c = path; *c != '\0'; c++) folders += *c == ':';
    if (folders > MOST_FOLDERS) {
        currentPath[0] = '\0';
        snprintf(report, sizeof report, "Syzygy path of more than %d folders refused: tablebases off",
                 MOST_FOLDERS);
        return report;
    }
    snprintf(currentPath, sizeof currentPath, "%s", path);
#if VARNO_TABLEBASES
    refusedCount = 0;
    if (path[0] == '\0') {
        initLibrary("");
        snprintf(report, sizeof report, "no Syzygy path: tablebases off");
        return report;
    }
    Scan scan{};
    scanPath(path, &scan);
    initLibrary(scan.tables > 0 ? path : "");
    const int largest = scan.tables > 0 ? static_cast<int>(TB_LARGEST) : 0;
    tablebaseMen = largest < scan.largest ? largest : scan.largest;
    int n;
    if (scan.tables == 0)
        n = snprintf(report, sizeof report, "no Syzygy tables found in %s: tablebases off", path);
    else
        n = snprintf(report, sizeof report, "Syzygy tablebases: %d WDL table%s, up to %d men (TB_LARGEST %d)",
                     scan.tables, scan.tables == 1 ? "" : "s", tablebaseMen, largest);
    if (scan.skipped > 0 && n > 0 && static_cast<size_t>(n) < sizeof report)
        snprintf(report + n, sizeof report - static_cast<size_t>(n), "; skipped %s", scan.skippedText);
#else
    snprintf(report, sizeof report, "this build of Varno has no tablebase support");
#endif
    return report;
}

bool probeTablebase(const Position* pos, float* score, int* bound) {
#if VARNO_TABLEBASES
    TableArgs a;
    if (!tableArgs(pos, &a) || refusedMaterial(pos)) return false;
    pthread_mutex_lock(&probeMutex);
    const unsigned wdl = tb_probe_wdl(a.white, a.black, a.kings, a.queens, a.rooks, a.bishops,
                                      a.knights, a.pawns, 0, 0, a.ep, a.turn);
    if (wdl != TB_RESULT_FAILED) hits++;
    pthread_mutex_unlock(&probeMutex);
    if (wdl == TB_RESULT_FAILED) return false;
    const int c = resultClass(wdl);
    *score = classScore(c);
    *bound = c == 2 ? BOUND_LOWER : c == 0 ? BOUND_UPPER : BOUND_EXACT;
    return true;
#else
    (void)pos;
    (void)score;
    (void)bound;
    return false;
#endif
}

Move* rankRootByTablebase(Position* pos, Move* first, Move* last) {
#if VARNO_TABLEBASES
    rootRanked = false;
    rankedCount = 0;
    TableArgs a;
    if (tablebaseMen == 0 || first == last || !tableArgs(pos, &a) || refusedMaterial(pos))
        return last;
    const unsigned rule50 = static_cast<unsigned>(pos->halfmoveClock);
    // The class of each root move: from DTZ where the tables have it; else
    // from the WDL result of the position after the move, which the
    // fifty-move count of the root cannot enter.  A move the library does
    // not rank (an illegal one) keeps class -1 and is dropped with the
    // others below the best.
    static unsigned results[TB_MAX_MOVES];
    int classes[MAX_MOVES];
    for (Move* m = first; m < last; ++m) classes[m - first] = -1;
    pthread_mutex_lock(&probeMutex);
    const unsigned root = tb_probe_root(a.white, a.black, a.kings, a.queens, a.rooks, a.bishops,
                                        a.knights, a.pawns, rule50, 0, a.ep, a.turn, results);
    pthread_mutex_unlock(&probeMutex);
    bool any = false;
    if (root != TB_RESULT_FAILED) {
        for (int i = 0; i < TB_MAX_MOVES && results[i] != TB_RESULT_FAILED; i++) {
            const unsigned r = results[i];
            for (Move* m = first; m < last; ++m) {
                if (codeOfTableSquare(TB_GET_FROM(r)) != m->from || codeOfTableSquare(TB_GET_TO(r)) != m->to ||
                    promotionOf(*m) != TB_GET_PROMOTES(r))
                    continue;
                classes[m - first] = rootRank(TB_GET_WDL(r), TB_GET_DTZ(r), pos->halfmoveClock);
                any = true;
            }
        }
    } else {
        const int side = pos->sideToMove;
        for (Move* m = first; m < last; ++m) {
            makeMove(pos, *m);
            pos->sideToMove = -side;
            TableArgs child;
            if (tableArgs(pos, &child)) {
                pthread_mutex_lock(&probeMutex);
                const unsigned wdl = tb_probe_wdl(child.white, child.black, child.kings, child.queens,
                                                  child.rooks, child.bishops, child.knights, child.pawns,
                                                  0, 0, child.ep, child.turn);
                pthread_mutex_unlock(&probeMutex);
                if (wdl != TB_RESULT_FAILED) {
                    classes[m - first] = 2 * (2 - resultClass(wdl));
                    any = true;
                }
            }
            pos->sideToMove = side;
            unmakeMove(pos);
        }
    }
    if (!any) return last;
    pthread_mutex_lock(&probeMutex);
    hits++;
    pthread_mutex_unlock(&probeMutex);

    int best = -1;
    for (Move* m = first; m < last; ++m)
        if (classes[m - first] > best) best = classes[m - first];
    if (best < 0) return last;
    Move* kept = first;
    for (Move* m = first; m < last; ++m) {
        if (classes[m - first] != best) continue;
        rankedMoves[rankedCount] = *m;
        rankedClasses[rankedCount++] = best;
        *kept++ = *m;
    }
    rootRanked = true;
    return kept;
#else
    (void)pos;
    (void)first;
    return last;
#endif
}

float tablebaseShownScore(const Move& head, float score) {
    if (!rootRanked || isMateScore(score)) return score;
    for (int i = 0; i < rankedCount; i++)
        if (sameMove(rankedMoves[i], head)) return rankScore(rankedClasses[i]);
    return score;
}

}  // namespace varno
