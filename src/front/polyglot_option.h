// The xboard engine option of the Polyglot book.
#pragma once

namespace varno {

// The xboard engine option of the Polyglot book, in the "protover" features.
constexpr char POLYGLOT_OPTION_NAME[] = "Polyglot Book";
// Puts the Polyglot book at path in use in place of the one in use (an
// empty path, or "<empty>": none).  Returns the one-line report of the
// outcome (valid until the next call); *failed tells a refused file.  The
// search thread must be idle.
const char* setPolyglotBook(const char* path, bool* failed);

}  // namespace varno
