// PGN reading for varno-book.  Lenient: games without tags, missing results
// and stray text are accepted; only the main line's moves are kept.
#include "pgn_reader.h"

#include <cctype>
#include <cstring>



namespace varno {

void startPgn(PgnReader* reader, const char* text, size_t size) {
    reader->text = text;
    reader->size = size;
    reader->at = 0;
    reader->line = 1;
    reader->games = 0;
    if (size >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) reader->at = 3;   // UTF-8 byte order mark
}

static int peek(const PgnReader* r) { return r->at < r->size ? static_cast<unsigned char>(r->text[r->at]) : -1; }

static void advance(PgnReader* r) {
    if (r->at >= r->size) return;
    if (r->text[r->at] == '\n') ++r->line;
    ++r->at;
}

static void skipUntil(PgnReader* r, char stop) {
    while (peek(r) >= 0 && peek(r) != stop) advance(r);
    advance(r);
}

static bool atLineStart(const PgnReader* r) { return r->at == 0 || r->text[r->at - 1] == '\n'; }

// Skips blanks, comments and escape lines.
static void skipSpace(PgnReader* r) {
    for (;;) {
        int c = peek(r);
        if (c == '%' && atLineStart(r)) skipUntil(r, '\n');
        else if (c == ';') skipUntil(r, '\n');
        else if (c == '{') skipUntil(r, '}');
        else if (c >= 0 && std::isspace(c)) advance(r);
        else return;
    }
}

// Skips a variation, nested ones and comments in it included.
static void skipVariation(PgnReader* r) {
    int depth = 0;
    while (peek(r) >= 0) {
        int c = peek(r);
        if (c == '{') skipUntil(r, '}');
        else if (c == ';') skipUntil(r, '\n');
        else {
            advance(r);
            if (c == '(') ++depth;
            else if (c == ')' && --depth == 0) return;
        }
    }
}

// [Name "value"]; the value's escapes \" and \\ are honoured.
static void readTag(PgnReader* r, PgnGame* game) {
    advance(r);
    std::string name, value;
    while (peek(r) >= 0 && std::isspace(peek(r))) advance(r);
    while (peek(r) >= 0 && !std::isspace(peek(r)) && peek(r) != '"' && peek(r) != ']') {
        name += static_cast<char>(peek(r));
        advance(r);
    }
    while (peek(r) >= 0 && peek(r) != '"' && peek(r) != ']' && peek(r) != '\n') advance(r);
    if (peek(r) == '"') {
        advance(r);
        while (peek(r) >= 0 && peek(r) != '"' && peek(r) != '\n') {
            if (peek(r) == '\\') advance(r);
            if (peek(r) >= 0) value += static_cast<char>(peek(r));
            advance(r);
        }
    }
    skipUntil(r, ']');
    if (name == "Event") game->event = value;
    else if (name == "White") game->white = value;
    else if (name == "Black") game->black = value;
    else if (name == "FEN") game->fen = value;
    else if (name == "Result") game->result = value;
}

static bool isResult(const std::string& t) {
    return t == "1-0" || t == "0-1" || t == "1/2-1/2" || t == "*";
}

static bool endsToken(int c) {
    return c < 0 || std::isspace(c) || std::strchr("{}()[];", c) != nullptr;
}

// A movetext token; move numbers ("12.", "12...") in front of a move are dropped.
static std::string readToken(PgnReader* r) {
    std::string t;
    while (!endsToken(peek(r))) {
        t += static_cast<char>(peek(r));
        advance(r);
    }
    if (isResult(t)) return t;
    // An en-passant mark, on its own or stuck to the move, says nothing the
    // move does not.
    if (t.size() >= 4 && t.compare(t.size() - 4, 4, "e.p.") == 0) t.resize(t.size() - 4);
    size_t i = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
    size_t dots = i;
    while (dots < t.size() && t[dots] == '.') ++dots;
    if (dots > i || i == t.size()) return t.substr(dots);   // "12." "12..." "12" "1.e4" "..."
    return t;
}

bool readPgnGame(PgnReader* r, PgnGame* game) {
    *game = PgnGame();
    game->white.assign(1, '?');
    game->black.assign(1, '?');
    bool movetext = false, anything = false;
    for (;;) {
        skipSpace(r);
        int c = peek(r);
        if (c < 0) break;
        if (!anything) game->line = r->line;
        if (c == '[') {
            if (movetext) break;          // tags of the next game: this one had no result
            readTag(r, game);
        } else if (c == '(') {
            skipVariation(r);
        } else if (c == '$') {
            advance(r);
            while (peek(r) >= 0 && std::isdigit(peek(r))) advance(r);
        } else if (c == ')' || c == ']' || c == '}') {
            advance(r);                   // stray closing bracket
        } else {
            movetext = true;
            std::string t = readToken(r);
            if (isResult(t)) {
                game->result = t;
                anything = true;
                break;
            }
            if (!t.empty()) game->moves.push_back(t);
        }
        anything = true;
    }
    if (!anything) return false;
    if (game->result.empty()) game->result.assign(1, '*');
    game->number = ++r->games;
    return true;
}

int whiteResult(const std::string& result) {
    if (result == "1-0") return 1;
    if (result == "0-1") return -1;
    return 0;
}

}  // namespace varno
