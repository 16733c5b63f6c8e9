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
import subprocess
import sys

import chess

STOCKFISH = "/usr/games/stockfish"
NODE_BOUND = 3_000_000      # the deepest depth kept is the last one at or below this


class Engine:
    def __init__(self):
        self.proc = subprocess.Popen([STOCKFISH], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True, bufsize=1)
        self.send("uci")
        self.read_until("uciok")
        self.send("setoption name UCI_Chess960 value true")

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def read_until(self, prefix):
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise RuntimeError("stockfish ended")
            if line.startswith(prefix):
                return line

    def perft(self, fen, depth):
        """The count, or None when Stockfish dies on it (15.1 does, deep in
        some positions of a rook shielding the king's target); the engine is
        then started again."""
        try:
            self.send("position fen " + fen)
            self.send("go perft %d" % depth)
            return int(self.read_until("Nodes searched").split(":")[1])
        except (RuntimeError, BrokenPipeError):
            self.__init__()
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
    sf = Engine()
    seen = set()
    rows = []
    for fen in EXTRA:
        board = chess.Board(fen, chess960=True)
        counts = []
        for depth in range(1, 6):
            n = sf.perft(board.fen(), depth)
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
            counts.append(sf.perft(fen, depth))
            if counts[-1] > NODE_BOUND:
                break
        while len(counts) > 3 and counts[-1] > NODE_BOUND:
            counts.pop()
        # Keep only positions where castling changes the deepest count.
        if sf.perft(without_castling(board), len(counts)) == counts[-1]:
            continue
        seen.add(key)
        rows.append(fen + " " + "".join(";D%d %d " % (d + 1, n) for d, n in enumerate(counts)).rstrip())
        print(len(rows), rows[-1], file=sys.stderr)
    sf.send("quit")
    with open(output, "w") as out:
        out.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
