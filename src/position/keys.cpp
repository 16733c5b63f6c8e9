// Hash keys and the repetition table.
//
// The key table is filled from MT19937 in a fixed order; the opening book
// stores position keys, so the order of the draws must never change.
#include "position/position.h"

namespace varno {

KeySet KeyTable[13][128];

namespace {

// MT19937 with the seeding of the original 1998 generator (state words
// multiplied by 69069), which is what the book's keys were made with.
constexpr int MT_N = 624;
constexpr int MT_M = 397;
constexpr uint32_t MT_MATRIX = 0x9908B0DFu;
constexpr uint32_t MT_UPPER = 0x80000000u;
constexpr uint32_t MT_LOWER = 0x7FFFFFFFu;

uint32_t mtState[MT_N];
int mtIndex = MT_N + 1;  // never seeded

inline uint32_t twist(uint32_t upper, uint32_t lower, uint32_t far) {
    uint32_t y = (upper & MT_UPPER) | (lower & MT_LOWER);
    return far ^ (y >> 1) ^ ((y & 1u) ? MT_MATRIX : 0u);
}

void regenerate() {
    int k = 0;
    for (; k < MT_N - MT_M; ++k) mtState[k] = twist(mtState[k], mtState[k + 1], mtState[k + MT_M]);
    for (; k < MT_N - 1; ++k)
        mtState[k] = twist(mtState[k], mtState[k + 1], mtState[k + MT_M - MT_N]);
    mtState[MT_N - 1] = twist(mtState[MT_N - 1], mtState[0], mtState[MT_M - 1]);
}

// Draw-order roles of the piece indices in the key table.
inline bool hasWhitePieceKey(int p) { return (p >= ROOK && p <= KNIGHT) || p == -KING; }
inline bool hasBlackPieceKey(int p) { return (p <= -ROOK && p >= -KNIGHT) || p == KING; }

}  // namespace

void seedRandom(uint32_t seed) {
    mtState[0] = seed;
    for (int i = 1; i < MT_N; ++i) mtState[i] = mtState[i - 1] * 69069u;
    mtIndex = MT_N;
}

uint32_t random32() {
    if (mtIndex >= MT_N) {
        if (mtIndex == MT_N + 1) seedRandom(4357);
        regenerate();
        mtIndex = 0;
    }
    uint32_t y = mtState[mtIndex++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

uint64_t random64() {
    uint64_t low = random32();
    uint64_t high = random32();
    return low | (high << 32);
}

void initKeys() {
    for (auto& row : KeyTable)
        for (KeySet& entry : row) entry = KeySet{};
    seedRandom(1);
    for (int p = -KING; p <= KING; ++p) {
        if (p == EMPTY) continue;  // stays zero: movePiece XORs it in for a non-capture
        for (int rank = 0; rank < 8; ++rank) {
            for (int file = 0; file < 8; ++file) {
                KeySet& entry = KeyTable[p + 6][16 * rank + file];
                entry.hashKey = random64();
                if (p == PAWN || p == -PAWN) entry.pawnKey = random64();
                if (hasWhitePieceKey(p)) entry.whitePieceKey = random64();
                if (hasBlackPieceKey(p)) entry.blackPieceKey = random64();
            }
        }
    }
    // Rooks on the corner squares next to a castled king also key the pawn
    // cache, drawn last so the piece entries above keep their values.
    constexpr int WHITE_ROOK_SQUARES[4] = {0, 1, 6, 7};          // a1 b1 g1 h1
    constexpr int BLACK_ROOK_SQUARES[4] = {112, 113, 118, 119};  // a8 b8 g8 h8
    for (int s : WHITE_ROOK_SQUARES) KeyTable[ROOK + 6][s].pawnKey = random64();
    for (int s : BLACK_ROOK_SQUARES) KeyTable[-ROOK + 6][s].pawnKey = random64();
}

// All ten index bits come from 32-bit arithmetic on the fields: for Black
// (sideToMove = -1) every bit is inverted, and of the castling mask only
// the white queen-side bit reaches the index.
int repetitionHome(const Position* pos) {
    uint32_t low = static_cast<uint32_t>(pos->keys.hashKey);
    uint32_t v = low ^ static_cast<uint32_t>(pos->sideToMove) ^ static_cast<uint32_t>(pos->epSquare) ^
                 (static_cast<uint32_t>(pos->castling) << 9);
    return static_cast<int>(v & (REPETITION_SLOTS - 1));
}

// The probe runs at most once round the table, so a full table (which a
// game and its search path never come near) ends the walk: an add then
// stores nothing and answers false.
bool repetitionAdd(Position* pos) {
    const uint64_t key = pos->keys.hashKey;
    uint64_t* slots = pos->repetition.slots;
    int i = repetitionHome(pos);
    for (int n = 0; n < REPETITION_SLOTS; ++n, i = (i + 1) & (REPETITION_SLOTS - 1)) {
        if (slots[i] == key) return true;   // also a zero key at an empty slot
        if (slots[i] == 0) {
            slots[i] = key;
            return false;
        }
    }
    return false;
}

void repetitionRemove(Position* pos) {
    const uint64_t key = pos->keys.hashKey;
    uint64_t* slots = pos->repetition.slots;
    int i = repetitionHome(pos);
    for (int n = 0; n < REPETITION_SLOTS; ++n, i = (i + 1) & (REPETITION_SLOTS - 1)) {
        if (slots[i] == key || slots[i] == 0) {
            slots[i] = 0;
            return;
        }
    }
}

}  // namespace varno
