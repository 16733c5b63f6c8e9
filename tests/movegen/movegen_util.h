// Helpers of the move-generation tests: set-up without the game refresh,
// move lists as text, filled piece-square tables, random playouts.
#pragma once

#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "movegen/movegen.h"
#include "position/position.h"
#include "perft_positions.h"
#include "test_support.h"

namespace movegen_test {

using varno::Move;
using varno::Position;

inline Position* pos() { return &varno::position; }

// Sets up the FEN text on the global position with clean check maps (both
// stamps 1, as at a search start), zero tables and running score S.
inline void setup(const char* fen, float s = 0.0f) {
    varno_test::initEngineOnce();
    ASSERT_EQ(varno::setupFromFen(fen), varno::SETUP_OK) << fen;
    std::memset(pos()->checkStamps, 0, sizeof pos()->checkStamps);
    std::memset(pos()->pst, 0, sizeof pos()->pst);
    pos()->whiteCheckStamp = 1;
    pos()->blackCheckStamp = 1;
    pos()->undoTop->move.score = s;
}

// Distinct, irregular piece-square entries; black tables negative.
inline void fillPst(uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> value(0.0f, 10.0f);
    for (int p = 1; p <= 6; ++p)
        for (int sq = 0; sq < 128; ++sq) {
            pos()->pst[p + 6][sq] = value(rng);
            pos()->pst[-p + 6][sq] = -value(rng);
        }
}

inline float pstAt(int piece, int code) { return pos()->pst[piece + 6][code >> 2]; }

inline int sq(const char* name) { return varno::squareCode(name[0] - 'a', name[1] - '1'); }

inline std::string moveText(const Move& m) {
    char buf[8];
    return varno::moveToCoordinate(m, buf);
}

inline std::string listText(const Move* first, const Move* last) {
    std::string out;
    for (const Move* m = first; m < last; ++m) {
        if (!out.empty()) out += ' ';
        out += moveText(*m);
    }
    return out;
}

inline std::vector<Move> generate(bool capturesOnly = false) {
    Move buf[varno::MAX_MOVES];
    Move* end = capturesOnly ? varno::generateCaptures(pos(), buf) : varno::generateMoves(pos(), buf);
    return std::vector<Move>(buf, end);
}

inline std::string generatedText(bool capturesOnly = false) {
    std::vector<Move> list = generate(capturesOnly);
    return listText(list.data(), list.data() + list.size());
}

// The FEN texts of the standard perft positions.
inline std::vector<std::string> perftFens() {
    return {std::begin(varno_test::PERFT_POSITIONS), std::end(varno_test::PERFT_POSITIONS)};
}

// Plays random legal moves from each perft position (several games each) and
// calls visit on every position reached, the start included.  The moves stay
// made while visit runs; visit must leave the position as it found it.
inline void forEachPlayoutPosition(int gamesPerStart, int plies,
                                   const std::function<void()>& visit) {
    std::mt19937 rng(20240611);
    for (const std::string& fen : perftFens()) {
        for (int game = 0; game < gamesPerStart; ++game) {
            setup(fen.c_str());
            fillPst(rng());
            for (int ply = 0; ply <= plies; ++ply) {
                visit();
                std::vector<Move> legal;
                for (const Move& m : generate()) {
                    varno::makeMove(pos(), m);
                    if (!varno::kingAttacked(pos(), pos()->sideToMove)) legal.push_back(m);
                    varno::unmakeMove(pos());
                }
                if (legal.empty() || pos()->halfmoveClock >= 100) break;
                varno::makeMove(pos(), legal[rng() % legal.size()]);
                pos()->sideToMove = -pos()->sideToMove;
            }
        }
    }
}

// Reference: does the piece on `from` attack `target`, by walking the board.
inline bool referenceAttacks(int piece, int from, int target) {
    const int ff = varno::fileOf(from), fr = varno::rankOf(from);
    const int tf = varno::fileOf(target), tr = varno::rankOf(target);
    const int df = tf - ff, dr = tr - fr;
    const int kind = std::abs(piece);
    if (df == 0 && dr == 0) return false;
    if (kind == varno::KNIGHT) return (std::abs(df) == 1 && std::abs(dr) == 2) || (std::abs(df) == 2 && std::abs(dr) == 1);
    if (kind == varno::KING) return std::abs(df) <= 1 && std::abs(dr) <= 1;
    if (kind == varno::PAWN) return std::abs(df) == 1 && dr == (piece > 0 ? 1 : -1);
    const bool straight = df == 0 || dr == 0;
    const bool diagonal = std::abs(df) == std::abs(dr);
    if (kind == varno::ROOK && !straight) return false;
    if (kind == varno::BISHOP && !diagonal) return false;
    if (kind == varno::QUEEN && !straight && !diagonal) return false;
    const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    for (int f = ff + sf, r = fr + sr; f != tf || r != tr; f += sf, r += sr)
        if (varno::pieceAt(pos(), varno::squareCode(f, r)) != 0) return false;
    return true;
}

inline bool referenceAttacked(int target, int side) {
    for (int r = 0; r < 8; ++r)
        for (int f = 0; f < 8; ++f) {
            const int from = varno::squareCode(f, r);
            const int p = varno::pieceAt(pos(), from);
            if (p * side > 0 && referenceAttacks(p, from, target)) return true;
        }
    return false;
}

}  // namespace movegen_test
