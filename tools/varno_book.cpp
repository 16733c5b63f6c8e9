// varno-book: builds an opening book for Varno from games in PGN.
//
//   varno-book [--plies N] [--min-games K] [--output FILE] GAMES.pgn...
//
// Every game is followed for N plies (default 24).  Each position reached by
// a move is keyed as the engine's book probe keys it (hashKey XOR the side
// that moved) and scored from the mover's point of view by the games'
// results: (wins - losses) / games, in pawns.  Positions reached in at least
// K games (default 2) are written, sorted by key, to FILE or standard output.
// When no position is kept, nothing is written and the exit status is 1.
// Moves are read with the engine's own move text reader against the legal
// moves of the position, so every book move is one the engine can play.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "book/book_file.h"
#include "movegen/movegen.h"
#include "position/position.h"
#include "pgn_reader.h"

using namespace varno;

struct BuildOptions {
    int plies = 24;
    int minGames = 2;
    const char* output = nullptr;
    std::vector<const char*> inputs;
};

// One position reached in one game.
struct Occurrence {
    uint64_t key;
    int64_t game;
    int moverResult;      // +1 the mover's side won, -1 lost, 0 otherwise
};

static void usage() {
    std::fprintf(stderr, "usage: varno-book [--plies N] [--min-games K] [--output FILE] GAMES.pgn...\n");
}

static bool readNumber(const char* text, int* out) {
    char* end;
    long v = std::strtol(text, &end, 10);
    if (*text == 0 || *end != 0 || v < 1 || v > 100000) return false;
    *out = static_cast<int>(v);
    return true;
}

static bool parseOptions(int argc, char** argv, BuildOptions* opt) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        bool hasValue = i + 1 < argc;
        if (!std::strcmp(a, "--plies")) {
            if (!hasValue || !readNumber(argv[++i], &opt->plies)) return false;
        } else if (!std::strcmp(a, "--min-games")) {
            if (!hasValue || !readNumber(argv[++i], &opt->minGames)) return false;
        } else if (!std::strcmp(a, "--output") || !std::strcmp(a, "-o")) {
            if (!hasValue) return false;
            opt->output = argv[++i];
        } else if (a[0] == '-' && a[1] != 0) {
            return false;
        } else {
            opt->inputs.push_back(a);
        }
    }
    return !opt->inputs.empty();
}

static bool readWholeFile(const char* path, std::string* text) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text->append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// The legal moves of the position (the generator's are pseudo-legal).  PGN
// disambiguates only among legal moves, so the text is matched against these.
static Move* legalMoves(Position* pos, Move* list) {
    pos->whiteCheckStamp = 1;
    pos->blackCheckStamp = 1;
    Move* end = generateMoves(pos, list);
    Move* kept = list;
    for (Move* m = list; m < end; ++m)
        if (moveKeepsKingSafe(pos, *m)) *kept++ = *m;
    return kept;
}

// "game 3 (Event, White - Black, line 41)": enough to find the game.
static std::string gameName(const PgnGame& game) {
    std::string name = "game " + std::to_string(game.number) + " (";
    if (!game.event.empty()) name += game.event + ", ";
    return name + game.white + " - " + game.black + ", line " + std::to_string(game.line) + ")";
}

// In SAN a move that starts with a file letter is a pawn move ("cxd4" never
// means the knight on c6), while the engine's reader takes a bare file
// letter as any piece on that file: keep only the moves of the kind of
// piece the text names.
static Move* pieceMoves(Move* list, Move* end, const char* san) {
    bool pawnMove = san[0] >= 'a' && san[0] <= 'h';
    Move* kept = list;
    for (Move* m = list; m < end; ++m)
        if ((m->piece == PAWN || m->piece == -PAWN) == pawnMove) *kept++ = *m;
    return kept;
}

static void reportBadMove(const char* path, const PgnGame& game, size_t ply) {
    std::fprintf(stderr, "varno-book: %s: %s: move %zu%s %s is not a legal move; rest of the game skipped\n",
                 path, gameName(game).c_str(), ply / 2 + 1, ply % 2 ? "..." : ".", game.moves[ply].c_str());
}

// Plays the first plies of a game and records the positions it reaches.
static void followGame(const char* path, const PgnGame& game, int64_t gameIndex, int plies,
                       std::vector<Occurrence>* seen) {
    const char* fen = game.fen.empty() ? START_FEN : game.fen.c_str();
    if (setupFromFen(fen) != SETUP_OK) {
        std::fprintf(stderr, "varno-book: %s: %s: bad FEN tag; game skipped\n", path, gameName(game).c_str());
        return;
    }
    int result = whiteResult(game.result);
    for (size_t ply = 0; ply < game.moves.size() && ply < static_cast<size_t>(plies); ++ply) {
        if (gamePly(&position) >= MAX_GAME_PLIES) break;
        Move list[MAX_MOVES], move;
        Move* end = pieceMoves(list, legalMoves(&position, list), game.moves[ply].c_str());
        if (!textToMove(game.moves[ply].c_str(), &move, list, end)) {
            reportBadMove(path, game, ply);
            return;
        }
        int mover = position.sideToMove;
        makeMove(&position, move);
        seen->push_back({bookKey(&position, mover), gameIndex, result * mover});
        position.sideToMove = -mover;
    }
}

// Reads every game of one file; false when the file cannot be read.
static bool readGames(const char* path, int plies, int64_t* games, std::vector<Occurrence>* seen) {
    std::string text;
    if (!readWholeFile(path, &text)) {
        std::fprintf(stderr, "varno-book: cannot read %s\n", path);
        return false;
    }
    PgnReader reader;
    startPgn(&reader, text.data(), text.size());
    PgnGame game;
    while (readPgnGame(&reader, &game)) {
        if (game.moves.empty()) continue;
        followGame(path, game, (*games)++, plies, seen);
    }
    return true;
}

static bool byKeyThenGame(const Occurrence& a, const Occurrence& b) {
    return a.key != b.key ? a.key < b.key : a.game < b.game;
}

// One entry per key reached in at least minGames games, in key order.
static std::vector<BookEntry> collectEntries(std::vector<Occurrence>* seen, int minGames) {
    std::sort(seen->begin(), seen->end(), byKeyThenGame);
    std::vector<BookEntry> entries;
    for (size_t i = 0; i < seen->size();) {
        uint64_t key = (*seen)[i].key;
        int games = 0, balance = 0;
        int64_t lastGame = -1;
        for (; i < seen->size() && (*seen)[i].key == key; ++i) {
            if ((*seen)[i].game == lastGame) continue;    // a game counts once per position
            lastGame = (*seen)[i].game;
            ++games;
            balance += (*seen)[i].moverResult;
        }
        if (games >= minGames)
            entries.push_back(makeBookEntry(key, static_cast<float>(balance) / static_cast<float>(games)));
    }
    return entries;
}

int main(int argc, char** argv) {
    BuildOptions opt;
    if (!parseOptions(argc, argv, &opt)) {
        usage();
        return 2;
    }
    initKeys();
    std::vector<Occurrence> seen;
    int64_t games = 0;
    for (const char* path : opt.inputs)
        if (!readGames(path, opt.plies, &games, &seen)) return 1;
    std::vector<BookEntry> entries = collectEntries(&seen, opt.minGames);
    // An empty book is no book: say why nothing was kept, and write nothing.
    if (entries.empty()) {
        if (games == 0)
            std::fprintf(stderr, "varno-book: no game with moves read; no book written\n");
        else
            std::fprintf(stderr,
                         "varno-book: %lld games, but no position reached in at least %d of them "
                         "(--min-games); no book written\n",
                         static_cast<long long>(games), opt.minGames);
        return 1;
    }

    FILE* out = opt.output ? std::fopen(opt.output, "wb") : stdout;
    if (!out) {
        std::fprintf(stderr, "varno-book: cannot create %s\n", opt.output);
        return 1;
    }
    bool ok = writeBookFile(out, entries.data(), static_cast<int64_t>(entries.size()));
    if (std::fflush(out) != 0) ok = false;
    if (opt.output && std::fclose(out) != 0) ok = false;
    if (!ok) {
        std::fprintf(stderr, "varno-book: error writing the book\n");
        return 1;
    }
    std::fprintf(stderr, "varno-book: %lld games, %zu positions\n", static_cast<long long>(games), entries.size());
    return 0;
}
