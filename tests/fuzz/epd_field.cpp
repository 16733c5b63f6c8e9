// Fuzz target: the EPD field reader.  The first byte picks the opcode and
// the room of the output buffer, the rest is the line.  The operand must fit
// the room (cut, NUL-terminated) and be a prefix of what follows the opcode.
#include "fuzz_support.h"

#include "front/test_suite.h"

using namespace varno;
using namespace varno_fuzz;

static const char* const OPCODES[] = {"bm ", "id ", "c0 ", "am "};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const char* opcode = OPCODES[data[0] & 3];
    // Rooms of 1 to 64 bytes and, half of the time, a room larger than the
    // line, as the test-suite commands use.
    const int room = (data[0] & 0x80) ? static_cast<int>(size) + 1 : ((data[0] >> 2) & 31) * 2 + 1;
    const std::string line = inputText(data + 1, size - 1);
    char* out = static_cast<char*>(malloc(static_cast<size_t>(room)));
    extractEpdField(out, room, line.c_str(), opcode);
    const size_t length = strnlen(out, static_cast<size_t>(room));
    FUZZ_CHECK(length < static_cast<size_t>(room));
    const char* at = strstr(line.c_str(), opcode);
    if (at == nullptr) {
        FUZZ_CHECK(length == 0);
    } else {
        const char* operand = at + strlen(opcode);
        FUZZ_CHECK(strncmp(out, operand, length) == 0);
        FUZZ_CHECK(memchr(out, ';', length) == nullptr);
        const size_t whole = strcspn(operand, ";");
        if (whole < static_cast<size_t>(room)) FUZZ_CHECK(length == whole);
    }
    free(out);
    return 0;
}
