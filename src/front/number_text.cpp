// Numbers in the words of a command line.
#include <cstdlib>

#include "front/number_text.h"

namespace varno {

bool readWholeNumber(const char* text, int64_t* value) {
    const char* rest;
    if (text == nullptr || !readLeadingNumber(text, value, &rest)) return false;
    // By now *value is already written, even for a refused word: "12x" stores 12 and returns
    // false.
    return *rest == '\0';
}

bool readLeadingNumber(const char* text, int64_t* value, const char** rest) {
    if (text == nullptr) return false;
    char* end;
    long long number = std::strtoll(text, &end, 10);
    // No digits leave end at text, so "" or "-" fails with *value untouched.
    if (end == text) return false;
    *value = number;
    if (rest != nullptr) *rest = end;
    return true;
}

bool readLeadingDecimal(const char* text, double* value) {
    if (text == nullptr) return false;
    char* end;
    double number = std::strtod(text, &end);
    // Trailing characters don't matter here: "1.5x" gives 1.5.
    if (end == text) return false;
    *value = number;
    return true;
}

}  // namespace varno
