// Numbers in the words of a command line.  Two readers, one for each way a
// command takes a number; each caller judges the value and gives its own
// reply to a bad one.
#pragma once

#include <cstdint>

namespace varno {

// A whole word that is a decimal number: leading blanks and a sign allowed,
// nothing after the digits; out of range it saturates at the int64_t
// limits.  False for a missing or empty word, or one that is more than a
// number.
bool readWholeNumber(const char* text, int64_t* value);
// The decimal number at the start of the text, as "%lld" reads it but
// saturating instead of overflowing, and where it ends (*rest, when
// given): the rest of the word.  False when the text does not start with
// one.
bool readLeadingNumber(const char* text, int64_t* value, const char** rest = nullptr);
// The decimal number, a fraction or an exponent allowed, at the start of
// the text, as strtod reads it (an infinity or a NaN included); false when
// the text does not start with one.
bool readLeadingDecimal(const char* text, double* value);

}  // namespace varno
