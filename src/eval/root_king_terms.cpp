// Root preprocessing, terms that need pawns on the board: the pawn squares
// of the single bishop's colour, centre and development, and the zones
// around both kings where the attacker's pieces and pawns are worth more.
#include <algorithm>

#include "eval/eval.h"
#include "eval/root_terms.h"

namespace varno {

namespace {

// A lone bishop wants its own pawns off its colour, and the enemy's on it.
void addBishopColour(Position* pos, int bishop) {
    const PieceList& list = pos->pieceLists[bishop + 6];
    if (list.count != 1) return;
    int parity = (rankOf(list.squares[0]) + fileOf(list.squares[0])) & 1;
    for (int r = 0; r < 8; r++)
        for (int f = 0; f < 8; f++) {
            if (((r + f) & 1) != parity) continue;
            tableEntry(pos, PAWN, r, f) -= 1.0f / 32;
            tableEntry(pos, -PAWN, r, f) += 1.0f / 32;
        }
}

// Central pawns forward, the d- and e-pawns off their home squares, minor
// pieces off the back rank.  side is +1 or -1; P is the middlegame unit.
void addDevelopment(Position* pos, int side, float P) {
    int pawn = side * PAWN, bishop = side * BISHOP, knight = side * KNIGHT;
    int home = side > 0 ? 0 : 7, second = side > 0 ? 1 : 6;
    for (int f = 2; f <= 5; f++)
        for (int r = 2; r <= 5; r++) addOwnValue(pos, pawn, r, f, P);
    int fromRank = side > 0 ? 3 : 4, toRank = side > 0 ? 5 : 2;
    for (int f = 3; f <= 4; f++)
        for (int r = fromRank; r != toRank + side; r += side) addOwnValue(pos, pawn, r, f, P);
    addOwnValue(pos, pawn, second, 3, -2 * P);
    addOwnValue(pos, pawn, second, 4, -2 * P);
    addOwnValue(pos, bishop, home, 2, -P);
    addOwnValue(pos, bishop, home, 5, -P);
    addOwnValue(pos, knight, home, 1, -2 * P);
    addOwnValue(pos, knight, home, 6, -2 * P);
}

// The attacker's pieces gain on the lines into the king's zone, and its
// pawns gain on the files around the king.  attacker is +1 (White attacks
// the black king) or -1.
void addKingZone(Position* pos, int attacker, float P) {
    int king = kingSquare(pos, -attacker);
    int kf = std::clamp(fileOf(king), 1, 6), kr = rankOf(king);
    int s = -attacker;                        // from the king towards the attacker
    int rook = attacker * ROOK, bishop = attacker * BISHOP, queen = attacker * QUEEN;
    int pawn = attacker * PAWN;
    for (int F = kf - 1; F <= kf + 1; F++) {
        addKingRay(pos, F, kr + 2 * s, 0, s, rook, queen, P);
        addKingRay(pos, F - 1, kr + 2 * s, -1, s, bishop, queen, P);
        addKingRay(pos, F + 1, kr + 2 * s, +1, s, bishop, queen, P);
        addKingRay(pos, F - 1, kr + s, -1, s, bishop, queen, P);
        addKingRay(pos, F + 1, kr + s, +1, s, bishop, queen, P);
        int seventh = attacker > 0 ? 6 : 1, step = -attacker;
        addOwnValue(pos, pawn, seventh, F, 4 * P);
        addOwnValue(pos, pawn, seventh + step, F, 2 * P);
        addOwnValue(pos, pawn, seventh + 2 * step, F, 2 * P);
        addOwnValue(pos, pawn, seventh + 3 * step, F, P);
    }
}

}  // namespace

void addKingRay(Position* pos, int startFile, int startRank, int fileStep, int rankStep,
                int rayPiece, int queenPiece, float amount) {
    float x = amount;
    int f = startFile, r = startRank;
    while (f >= 0 && f <= 7 && r >= 0 && r <= 7) {
        addOwnValue(pos, rayPiece, r, f, x);
        addOwnValue(pos, queenPiece, r, f, x / 2);
        int piece = pieceAt(pos, squareCode(f, r));
        if (piece == PAWN || piece == -PAWN) x = x / 2;
        if (fileStep == 0 && rankStep == 0) break;
        f += fileStep;
        r += rankStep;
    }
}

void addPieceSquareTerms(Position* pos) {
    float P = 0.125f * middlegameWeight[phaseIndex(pos->nonPawnMaterial)];
    addBishopColour(pos, -BISHOP);
    addBishopColour(pos, BISHOP);
    addDevelopment(pos, +1, P);
    addDevelopment(pos, -1, P);
    addKingZone(pos, +1, P);
    addKingZone(pos, -1, P);
}

}  // namespace varno
