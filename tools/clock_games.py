#!/usr/bin/env python3
"""Games between two UCI engines under a chess clock that this script keeps,
as a GUI keeps it, through python-chess (on PYTHONPATH).

Every move's time is measured here, from sending "go" to reading
"bestmove", and charged to the mover's clock before the increment is added;
a clock below zero after a move loses the game on time.  The openings are
random: a few random plies from the start position (one seed per pair of
games), each played twice with the colours swapped.  Games go to the end
(mate, stalemate, repetition, fifty moves, bare material) or are drawn
after --max-plies plies.

    PYTHONPATH=... tools/clock_games.py --a build/varno --b /tmp/varno-old \\
        --tc 10+0.1 --pairs 50 --jobs 4 --first-core 8 --out games.jsonl

One JSON line per game goes to --out; a summary (score of A, Elo with its
95 % interval, time forfeits, lowest clock left) is printed at the end.
"""

import argparse
import json
import math
import multiprocessing
import os
import random
import time

import chess
import chess.engine


def opening(seed, plies):
    rnd = random.Random(seed)
    board = chess.Board()
    for _ in range(plies):
        moves = list(board.legal_moves)
        if not moves:
            break
        board.push(rnd.choice(moves))
    return board


def start_engine(command, options):
    engine = chess.engine.SimpleEngine.popen_uci(command.split())
    opts = {}
    for text in options:
        name, value = text.split("=", 1)
        opts[name] = value
    if opts:
        engine.configure(opts)
    return engine


def play_game(args, game_index):
    pair, second = divmod(game_index, 2)
    board = opening(args.seed * 100003 + pair, args.opening_plies)
    start_fen = board.fen()
    a_is_white = second == 0
    names = {chess.WHITE: "A" if a_is_white else "B", chess.BLACK: "B" if a_is_white else "A"}
    base, inc = args.tc.split("+")
    base, inc = float(base), float(inc)
    clocks = {chess.WHITE: base, chess.BLACK: base}
    lowest = {"A": base, "B": base}
    thinks = {"A": [], "B": []}
    engines = {"A": start_engine(args.a, args.a_option), "B": start_engine(args.b, args.b_option)}
    for e in engines.values():
        e.ping()
    result, reason = "1/2-1/2", "max plies"
    history = []   # (ply, mover, clock before the move, time the move took)
    try:
        for ply in range(args.max_plies):
            if board.is_game_over(claim_draw=True):
                outcome = board.outcome(claim_draw=True)
                result, reason = outcome.result(), outcome.termination.name.lower()
                break
            side = board.turn
            who = names[side]
            limit = chess.engine.Limit(white_clock=clocks[chess.WHITE], black_clock=clocks[chess.BLACK],
                                       white_inc=inc, black_inc=inc)
            started = time.monotonic()
            played = engines[who].play(board, limit, ponder=False)
            spent = time.monotonic() - started
            thinks[who].append(spent)
            history.append((ply, who, round(clocks[side], 4), round(spent, 4)))
            clocks[side] -= spent
            lowest[who] = min(lowest[who], clocks[side])
            if clocks[side] < 0:
                result = "0-1" if side == chess.WHITE else "1-0"
                reason = "time forfeit " + who
                break
            clocks[side] += inc
            if played.move is None or played.move not in board.legal_moves:
                result = "0-1" if side == chess.WHITE else "1-0"
                reason = "illegal move " + who
                break
            board.push(played.move)
    finally:
        for e in engines.values():
            try:
                e.quit()
            except Exception:
                pass
    score_a = {"1-0": 1.0, "0-1": 0.0}.get(result, 0.5)
    if not a_is_white:
        score_a = 1.0 - score_a
    return {"game": game_index, "start": start_fen, "a_white": a_is_white, "result": result, "reason": reason,
            "score_a": score_a, "plies": len(board.move_stack), "lowest_clock": lowest,
            "think_median": {k: (sorted(v)[len(v) // 2] if v else None) for k, v in thinks.items()},
            "think_max": {k: (max(v) if v else None) for k, v in thinks.items()},
            "last_moves": history[-6:] if reason.startswith("time forfeit") else []}


def worker(args, core, indices, queue):
    if core is not None:
        os.sched_setaffinity(0, {core})
    for i in indices:
        queue.put(play_game(args, i))
    queue.put(None)


def elo(scores):
    n = len(scores)
    mean = sum(scores) / n
    var = sum((s - mean) ** 2 for s in scores) / max(n - 1, 1)
    def to_elo(p):
        p = min(max(p, 1e-6), 1 - 1e-6)
        return -400 * math.log10(1 / p - 1)
    half = 1.96 * math.sqrt(var / n)
    return to_elo(mean), to_elo(mean - half), to_elo(mean + half)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--a", required=True)
    parser.add_argument("--b", required=True)
    parser.add_argument("--a-option", action="append", default=[])
    parser.add_argument("--b-option", action="append", default=[])
    parser.add_argument("--tc", default="10+0.1", help="seconds+increment")
    parser.add_argument("--pairs", type=int, default=10)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--opening-plies", type=int, default=6)
    parser.add_argument("--max-plies", type=int, default=300)
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("--first-core", type=int, default=None)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    games = list(range(2 * args.pairs))
    queue = multiprocessing.Queue()
    procs = []
    for j in range(args.jobs):
        core = None if args.first_core is None else args.first_core + j
        p = multiprocessing.Process(target=worker, args=(args, core, games[j::args.jobs], queue))
        p.start()
        procs.append(p)
    done, records = 0, []
    with open(args.out, "a") as out:
        while done < len(procs):
            record = queue.get()
            if record is None:
                done += 1
                continue
            records.append(record)
            out.write(json.dumps(record) + "\n")
            out.flush()
    for p in procs:
        p.join()
    scores = [r["score_a"] for r in records]
    forfeits = [r for r in records if r["reason"].startswith("time forfeit")]
    illegal = [r for r in records if r["reason"].startswith("illegal")]
    low = {k: min(r["lowest_clock"][k] for r in records) for k in ("A", "B")}
    e, lo, hi = elo(scores)
    print(f"games {len(records)}  score A {sum(scores):.1f}  Elo A-B {e:+.1f} [{lo:+.1f}, {hi:+.1f}]  "
          f"time forfeits {len(forfeits)}  illegal {len(illegal)}  lowest clock A {low['A']:.3f} s B {low['B']:.3f} s")


if __name__ == "__main__":
    main()
