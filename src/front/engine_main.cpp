#include <cstdlib>
#include <sys/time.h>

#include "front/front.h"

namespace varno {

int64_t clockMicros() {
    timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<int64_t>(tv.tv_sec) * 1000000 + tv.tv_usec;
}

void engineMain(int, char**) { std::exit(0); }

void interpret(char**) {}

}  // namespace varno
