#!/usr/bin/env python3
"""Builds tests/movegen/perft_random.epd: positions reached by random
playouts, each with Stockfish's perft counts for depths 1 to 4.

Run once, commit the output; the tests then need no Stockfish.

    python3 tools/make_perft_table.py [count] [output]

Needs the Debian package stockfish (apt-get install stockfish).
"""
import random
import sys

from stockfish_uci import Engine


STARTS = [
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    # Castling on both wings, pawn races to promotion, en passant chances.
    "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
    "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 0 1",
    "8/PPP4k/8/8/8/8/4Kppp/8 w - - 0 1",
    "4k3/1p1p1p1p/8/P1P1P1P1/8/8/8/4K3 b - - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
]


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 300
    output = sys.argv[2] if len(sys.argv) > 2 else "tests/movegen/perft_random.epd"
    rng = random.Random(61)
    sf = Engine()
    seen = set()
    rows = []
    while len(rows) < count:
        fen = rng.choice(STARTS)
        plies = rng.randint(1, 70)
        for _ in range(plies):
            _, moves = sf.perft(fen, 1)
            if not moves:
                break
            fen = sf.fen_after(fen, [rng.choice(moves)])
        key = " ".join(fen.split()[:4])
        if key in seen:
            continue
        seen.add(key)
        counts = [sf.perft(fen, d)[0] for d in range(1, 5)]
        rows.append(fen + " " + "".join(";D%d %d " % (d + 1, n) for d, n in enumerate(counts)).rstrip())
        print(len(rows), rows[-1], file=sys.stderr)
    sf.send("quit")
    with open(output, "w") as out:
        out.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
