// The Polyglot book as both protocols set it: the UCI option "BookFile",
// the xboard engine option and the command "polybook".  One report text
// for both; each protocol frames it in its own way.
#include <cstdio>
#include <cstring>

#include "book/polyglot_book.h"
#include "front/polyglot_option.h"
#include "position/position.h"

namespace varno {

namespace {

const char* const NOT_IN_USE = "not using a Polyglot book";

// Why a file was refused: the text before the file's name and after it.
struct Refusal {
    const char* before;
    const char* after;
};
Refusal refusal(PolyglotResult result) {
    switch (result) {
    case PolyglotResult::CANNOT_OPEN: return {"cannot open Polyglot book ", ""};
    case PolyglotResult::NOT_A_FILE: return {"Polyglot book ", " is no regular file"};
    case PolyglotResult::CANNOT_READ: return {"cannot read Polyglot book ", ""};
    case PolyglotResult::EMPTY: return {"Polyglot book ", " holds no entry"};
    default: return {"Polyglot book ", " is not sorted by key"};
    }
}

}  // namespace

const char* setPolyglotBook(const char* path, bool* failed) {
    static char report[POLYGLOT_PATH_ROOM + 200];
    *failed = false;
    if (path[0] == '\0' || std::strcmp(path, "<empty>") == 0) {
        closePolyglotBook();
        return NOT_IN_USE;
    }
    const PolyglotStatus status = openPolyglotBook(path);
    if (status.result == PolyglotResult::NAME_TOO_LONG) {
        *failed = true;
        std::snprintf(report, sizeof report, "Polyglot book name longer than %d bytes, %s",
                      POLYGLOT_PATH_ROOM - 1, NOT_IN_USE);
        return report;
    }
    if (status.result != PolyglotResult::OK) {
        *failed = true;
        const Refusal why = refusal(status.result);
        std::snprintf(report, sizeof report, "%s%s%s, %s", why.before, path, why.after, NOT_IN_USE);
        return report;
    }
    int length = std::snprintf(report, sizeof report, "using Polyglot book %s, %lld %s", path,
                               static_cast<long long>(status.entries), status.entries == 1 ? "entry" : "entries");
    if (status.trailingBytes > 0)
        std::snprintf(report + length, sizeof report - length, ", the last %lld bytes ignored",
                      static_cast<long long>(status.trailingBytes));
    return report;
}

}  // namespace varno
