#!/usr/bin/env python3
"""Builds tests/movegen/perft_chess960.epd: Chess960 positions, start
arrangements and positions a few random moves later, in which castling
changes the perft count, each with Stockfish's counts for depths 1 to 5.

Run once, commit the output; the tests then need neither python-chess nor
Stockfish.

    PYTHONPATH=<python-chess checkout> python3 tools/make_chess960_perft_table.py [count] [output]

Needs python-chess (on PYTHONPATH or installed) and the Debian package
stockfish.  Half of the positions are written in X-FEN, half in
Shredder-FEN, so that the table reads both.
"""
import random
import sys

import chess
from stockfish_uci import Engine

NODE_BOUND = 3_000_000      # the deepest depth kept is the last one at or below this


def perft(sf, fen, depth):
    """The count, or None when Stockfish dies on it (15.1 does, deep in some
    positions of a rook shielding the king's target); the engine is then
    started again."""
    try:
        return sf.perft(fen, depth)[0]
    except (RuntimeError, BrokenPipeError):
        sf.start()
        return None


# Set-ups that random play seldom reaches: the king or the rook already on
# its target square, king and rook trading squares, a rook shielding the
# king's target from a rook or queen along the rank, an inner rook holding
# the right, a castling rook captured and another rook taking its square.
EXTRA = [
    "r5kr/8/8/8/8/8/8/R5KR w HAha - 0 1",
    "rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1",
    "3rkr2/8/8/8/8/8/8/3RKR2 w FDfd - 0 1",
    "1r3kr1/8/8/8/8/8/8/1R3KR1 w GBgb - 0 1",
    "2kr4/8/8/8/8/8/8/2KR4 w Dd - 0 1",
    "4k3/8/8/8/8/8/8/qRK4R w HB - 0 1",
    "3k4/8/8/8/8/8/8/R4KRq w GA - 0 1",
    "4k3/8/8/8/8/8/4r3/RK5R w HA - 0 1",
    "r1r1k2r/8/8/8/8/8/8/R1R1K2R w HChc - 0 1",
    "4k3/R7/8/8/8/1n6/8/R3K3 b A - 0 1",
    "1r2k1r1/8/8/8/8/8/8/1R2K1R1 b GBgb - 0 1",
    "rkr5/pppppppp/8/8/8/8/PPPPPPPP/RKR5 w CAca - 0 1",
]


def without_castling(board):
    copy = board.copy()
    copy.castling_rights = chess.BB_EMPTY
    return copy.fen()


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 40
    output = sys.argv[2] if len(sys.argv) > 2 else "tests/movegen/perft_chess960.epd"
    rng = random.Random(960)
    sf = Engine(chess960=True)
    seen = set()
    rows = []
    for fen in EXTRA:
        board = chess.Board(fen, chess960=True)
        counts = []
        for depth in range(1, 6):
            n = perft(sf, board.fen(), depth)
            if n is None:
                break
            counts.append(n)
            if counts[-1] > NODE_BOUND:
                break
        while len(counts) > 3 and counts[-1] > NODE_BOUND:
            counts.pop()
        if len(counts) < 3:
            continue
        fen = board.fen(shredder=len(rows) % 2 == 1)
        seen.add(" ".join(fen.split()[:4]))
        rows.append(fen + " " + "".join(";D%d %d " % (d + 1, n) for d, n in enumerate(counts)).rstrip())
        print(len(rows), rows[-1], file=sys.stderr)
    count += len(rows)
    while len(rows) < count:
        board = chess.Board.from_chess960_pos(rng.randrange(960))
        # A third stay start arrangements; the others play on so that pieces
        # leave the back rank and castling becomes possible.
        plies = 0 if len(rows) % 3 == 0 else rng.randint(4, 24)
        for _ in range(plies):
            moves = list(board.legal_moves)
            if not moves or board.is_game_over():
                break
            board.push(rng.choice(moves))
        if board.is_game_over() or not board.castling_rights:
            continue
        fen = board.fen(shredder=len(rows) % 2 == 1)
        key = " ".join(fen.split()[:4])
        if key in seen:
            continue
        counts = []
        for depth in range(1, 6):
            counts.append(perft(sf, fen, depth))
            if counts[-1] > NODE_BOUND:
                break
        while len(counts) > 3 and counts[-1] > NODE_BOUND:
            counts.pop()
        # Keep only positions where castling changes the deepest count.
        if perft(sf, without_castling(board), len(counts)) == counts[-1]:
            continue
        seen.add(key)
        rows.append(fen + " " + "".join(";D%d %d " % (d + 1, n) for d, n in enumerate(counts)).rstrip())
        print(len(rows), rows[-1], file=sys.stderr)
    sf.send("quit")
    with open(output, "w") as out:
        out.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
