// A weaker level's choice of its move among the root lines: a random push of
// up to a margin on every line's score, so that a move close to the best is
// often played, one far below it rarely or never.  Its mistakes are those of
// a player who misjudges moves that look alike, not blunders at random.
#include "position/split_mix.h"
#include "search/level_choice.h"
#include "search/multipv.h"
#include "search/timeman.h"

namespace varno {

namespace {

SplitMix64 levelGenerator = {0};

constexpr double TWO_TO_MINUS_53 = 1.0 / 9007199254740992.0;

double unitInterval(uint64_t bits) { return static_cast<double>(bits >> 11) * TWO_TO_MINUS_53; }

}  // namespace

uint64_t levelRandom() {
    if (levelGenerator.state == 0) levelGenerator.state = static_cast<uint64_t>(clockMicros()) | 1;
    return nextRandom(&levelGenerator);
}

int chooseLineAtRandom(const RootLine* lines, int count, float margin, uint64_t (*random)()) {
    if (count <= 1 || !(margin > 0.0f)) return 0;
    int chosen = 0;
    double bestPushed = 0.0;
    for (int i = 0; i < count; i++) {
        const double pushed = lines[i].score + margin * unitInterval(random());
        if (i == 0 || pushed > bestPushed) {
            chosen = i;
            bestPushed = pushed;
        }
    }
    return chosen;
}

}  // namespace varno
