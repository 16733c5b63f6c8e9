#!/usr/bin/env python3
"""Plays games between two UCI engines under a chess clock and checks the
protocol on the way (Python standard library only).

A third engine process (Stockfish by default) is the referee: it lists the
legal moves of every position ("go perft 1") and gives the FEN, from which
the script tells checkmate, stalemate, repetition, the fifty-move rule and
bare kings.  For every move it checks that the engine answered "go" with
exactly one "bestmove", that the move is legal, that the ponder move (if any)
is legal after it, that the answer came before the engine's clock ran out,
and that every "info ... pv" line has the usual form.  With --ponder engine A
ponders on its own ponder move while B thinks ("go ponder", then "ponderhit"
or "stop").

    tools/uci_match.py --a "build/varno" --a-dir build --b stockfish \\
        --b-option "Skill Level=0" --games 4 --tc 10+0.1 --log /tmp/uci_match

Exit status 0 when no game broke a rule, 1 otherwise.
"""

import argparse
import os
import queue
import re
import subprocess
import sys
import threading
import time

INFO_PV = re.compile(r"info .*\bpv( [a-h][1-8][a-h][1-8][qrbn]?)+$")
INFO_THINKING = re.compile(r"info depth \d+( multipv \d+)? score (cp -?\d+|mate -?\d+) time \d+ nodes \d+ nps \d+"
                           r"( pv( [a-h][1-8][a-h][1-8][qrbn]?)+)?$")
MOVE = re.compile(r"^[a-h][1-8][a-h][1-8][qrbn]?$")


class Engine:
    """One engine process; a reader thread queues its lines with the time they arrived."""

    def __init__(self, name, command, cwd, log):
        self.name = name
        self.log = log
        self.proc = subprocess.Popen(command, shell=True, cwd=cwd, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                     text=True, bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put((time.monotonic(), line.rstrip("\n")))
        self.lines.put((time.monotonic(), None))

    def send(self, text):
        if self.log:
            self.log.write(f"{time.monotonic():.3f} {self.name} < {text}\n")
        self.proc.stdin.write(text + "\n")
        self.proc.stdin.flush()

    def read(self, timeout):
        """(arrival time, line), or (None, None) after the timeout; line None at end of output."""
        try:
            at, line = self.lines.get(timeout=max(timeout, 0))
        except queue.Empty:
            return None, None
        if self.log:
            self.log.write(f"{at:.3f} {self.name} > {line}\n")
        return at, line

    def wait_for(self, prefix, timeout):
        """Lines up to and including the first that starts with prefix; None on timeout or exit."""
        deadline = time.monotonic() + timeout
        seen = []
        while True:
            at, line = self.read(deadline - time.monotonic())
            if line is None:
                return None, seen
            seen.append(line)
            if line.startswith(prefix):
                return at, seen

    def quit(self):
        try:
            self.send("quit")
            self.proc.wait(timeout=5)
        except (subprocess.TimeoutExpired, BrokenPipeError, OSError):
            self.proc.kill()
        return self.proc.returncode


class Referee:
    """Legal moves and FEN of positions, from the referee engine."""

    def __init__(self, command):
        self.engine = Engine("referee", command, None, None)
        self.engine.send("uci")
        self.engine.wait_for("uciok", 10)

    def look(self, moves):
        self.engine.send("position startpos" + (" moves " + " ".join(moves) if moves else ""))
        self.engine.send("d")
        self.engine.send("go perft 1")
        legal, fen, checkers = [], None, ""
        while True:
            _, line = self.engine.read(10)
            if line is None:
                raise RuntimeError("referee stopped answering")
            if line.startswith("Fen: "):
                fen = line[5:]
            elif line.startswith("Checkers:"):
                checkers = line[9:].strip()
            elif re.match(r"^[a-h][1-8][a-h][1-8][qrbn]?: \d+$", line):
                legal.append(line.split(":")[0])
            elif line.startswith("Nodes searched"):
                return legal, fen, checkers != ""


def bare_kings(fen):
    pieces = [c for c in fen.split()[0] if c.isalpha() and c not in "kK"]
    return not pieces or (len(pieces) == 1 and pieces[0] in "nNbB")


def handshake(engine, options, errors):
    engine.send("uci")
    at, seen = engine.wait_for("uciok", 10)
    if at is None:
        errors.append(f"{engine.name}: no uciok")
    for option in options:
        name, _, value = option.partition("=")
        engine.send(f"setoption name {name} value {value}")
    engine.send("isready")
    if engine.wait_for("readyok", 10)[0] is None:
        errors.append(f"{engine.name}: no readyok")
    return seen


class Clock:
    def __init__(self, base, increment, moves_per_period):
        self.base = base
        self.left = [base, base]       # seconds, [white, black]
        self.increment = increment
        self.moves_per_period = moves_per_period   # 0: the whole game
        self.made = [0, 0]

    def moved(self, side):
        """After side's move: the increment, and a new period's time when one ends."""
        self.left[side] += self.increment
        self.made[side] += 1
        if self.moves_per_period and self.made[side] % self.moves_per_period == 0:
            self.left[side] += self.base


def go_line(clock):
    ms = [max(int(t * 1000), 0) for t in clock.left]
    inc = int(clock.increment * 1000)
    line = f"wtime {ms[0]} btime {ms[1]} winc {inc} binc {inc}"
    if clock.moves_per_period:
        side = 0 if clock.made[0] == clock.made[1] else 1
        line += f" movestogo {clock.moves_per_period - clock.made[side] % clock.moves_per_period}"
    return line


def check_info(engine, lines, errors, stats):
    for line in lines:
        if line.startswith("info ") and not line.startswith("info string"):
            stats["info"] += 1
            if engine.name == "A" and not INFO_THINKING.match(line):
                errors.append(f"A: malformed info line: {line}")


def read_bestmove(engine, deadline, errors):
    """Waits for one bestmove until deadline (plus a second of grace to tell late from lost)."""
    at, seen = engine.wait_for("bestmove", deadline - time.monotonic() + 1.0)
    if at is None:
        errors.append(f"{engine.name}: no bestmove in time")
        return None, None, None, seen
    words = seen[-1].split()
    best = words[1] if len(words) > 1 else ""
    ponder = words[3] if len(words) > 3 and words[2] == "ponder" else None
    return at, best, ponder, seen


def extra_bestmove(engine, errors, wait=0.0):
    """A second bestmove for one go is a protocol fault; lines read here are kept."""
    kept = []
    deadline = time.monotonic() + wait
    while True:
        at, line = engine.read(deadline - time.monotonic())
        if line is None:
            return kept
        if line.startswith("bestmove"):
            errors.append(f"{engine.name}: a second bestmove: {line}")
        kept.append(line)


def play_game(a, b, a_white, referee, args, stats, log):
    clock = Clock(args.base, args.inc, args.moves_per_period)
    moves = []
    errors = []
    seen_positions = {}
    engines = [a, b] if a_white else [b, a]        # [white, black]
    for e in (a, b):
        e.send("ucinewgame")
        e.send("isready")
        if e.wait_for("readyok", 10)[0] is None:
            errors.append(f"{e.name}: no readyok after ucinewgame")
    pondering = None        # A's ponder move while it ponders
    result = None
    while result is None:
        legal, fen, in_check = referee.look(moves)
        key = " ".join(fen.split()[:4])
        seen_positions[key] = seen_positions.get(key, 0) + 1
        if not legal:
            result = ("0-1" if len(moves) % 2 == 0 else "1-0") if in_check else "1/2-1/2"
            reason = "checkmate" if in_check else "stalemate"
            break
        if seen_positions[key] >= 3:
            result, reason = "1/2-1/2", "repetition"
            break
        if int(fen.split()[4]) >= 100:
            result, reason = "1/2-1/2", "fifty moves"
            break
        if bare_kings(fen):
            result, reason = "1/2-1/2", "insufficient material"
            break
        if len(moves) >= args.max_plies:
            result, reason = "1/2-1/2", "adjudicated (move limit)"
            break
        side = len(moves) % 2
        mover = engines[side]
        position = "position startpos" + (" moves " + " ".join(moves) if moves else "")
        if mover is a and pondering is not None:
            # The move A pondered on was played, or not.
            if moves[-1] == pondering:
                stats["ponderhits"] += 1
                start = time.monotonic()
                a.send("ponderhit")
            else:
                a.send("stop")
                _, _, _, seen = read_bestmove(a, time.monotonic() + 5, errors)
                check_info(a, seen, errors, stats)
                a.send(position)
                start = time.monotonic()
                a.send("go " + go_line(clock))
            pondering = None
        else:
            mover.send(position)
            start = time.monotonic()
            mover.send("go " + go_line(clock))
        deadline = start + clock.left[side]
        at, best, ponder, seen = read_bestmove(mover, deadline, errors)
        check_info(mover, seen, errors, stats)
        if at is None:
            result, reason = ("0-1" if side == 0 else "1-0"), f"{mover.name} hangs"
            break
        used = at - start
        stats["moves_" + mover.name] += 1
        stats["max_share_" + mover.name] = max(stats["max_share_" + mover.name], used / max(clock.left[side], 1e-9))
        clock.left[side] -= used
        if clock.left[side] < 0:
            errors.append(f"{mover.name}: lost on time ({-clock.left[side]:.3f} s over)")
            result, reason = ("0-1" if side == 0 else "1-0"), f"{mover.name} lost on time"
            break
        clock.moved(side)
        if best not in legal:
            errors.append(f"{mover.name}: illegal move {best} after {' '.join(moves)}")
            result, reason = ("0-1" if side == 0 else "1-0"), f"{mover.name} played an illegal move"
            break
        moves.append(best)
        if ponder is not None:
            ponder_legal, _, _ = referee.look(moves)
            if ponder not in ponder_legal:
                errors.append(f"{mover.name}: illegal ponder move {ponder} after {' '.join(moves)}")
        if mover is a and args.ponder and ponder is not None:
            a.send("position startpos moves " + " ".join(moves + [ponder]))
            a.send("go ponder " + go_line(clock))
            pondering = ponder
            stats["ponders"] += 1
        else:
            extra_bestmove(mover, errors)
    if pondering is not None:
        a.send("stop")
        _, _, _, seen = read_bestmove(a, time.monotonic() + 5, errors)
    for e in (a, b):
        extra_bestmove(e, errors, 0.2)
    white = "A" if a_white else "B"
    log.write(f"game over: {result} ({reason}), A played {'White' if a_white else 'Black'}\n")
    return result, reason, white, moves, errors


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--a", required=True, help="command of engine A (the one under test)")
    parser.add_argument("--a-dir", default=None, help="working directory of engine A")
    parser.add_argument("--a-option", action="append", default=[], help="NAME=VALUE setoption for A")
    parser.add_argument("--b", default="/usr/games/stockfish", help="command of engine B")
    parser.add_argument("--b-option", action="append", default=[], help="NAME=VALUE setoption for B")
    parser.add_argument("--referee", default="/usr/games/stockfish", help="engine that lists legal moves")
    parser.add_argument("--games", type=int, default=2)
    parser.add_argument("--tc", default="10+0.1",
                        help="[moves/]seconds[+increment]: 10+0.1, or 40/20 for 20 s per 40 moves")
    parser.add_argument("--max-plies", type=int, default=400)
    parser.add_argument("--ponder", action="store_true", help="A ponders while B thinks")
    parser.add_argument("--log", default=None, help="directory for the transcript and the games")
    args = parser.parse_args()
    period, _, tc = args.tc.rpartition("/")
    base, _, inc = tc.partition("+")
    args.base, args.inc, args.moves_per_period = float(base), float(inc or 0), int(period or 0)

    if args.log:
        os.makedirs(args.log, exist_ok=True)
    log = open(os.path.join(args.log, "transcript.txt"), "w") if args.log else open(os.devnull, "w")
    referee = Referee(args.referee)
    stats = {"info": 0, "moves_A": 0, "moves_B": 0, "max_share_A": 0.0, "max_share_B": 0.0,
             "ponders": 0, "ponderhits": 0}
    score = {"A": 0.0, "B": 0.0}
    all_errors = []
    a = Engine("A", args.a, args.a_dir, log)
    b = Engine("B", args.b, None, log)
    handshake(a, args.a_option, all_errors)
    handshake(b, args.b_option, all_errors)
    games = open(os.path.join(args.log, "games.txt"), "w") if args.log else open(os.devnull, "w")
    for game in range(args.games):
        a_white = game % 2 == 0
        result, reason, white, moves, errors = play_game(a, b, a_white, referee, args, stats, log)
        all_errors += [f"game {game + 1}: {e}" for e in errors]
        black = "B" if white == "A" else "A"
        if result == "1-0":
            score[white] += 1
        elif result == "0-1":
            score[black] += 1
        else:
            score["A"] += 0.5
            score["B"] += 0.5
        line = (f"game {game + 1}: {'A' if a_white else 'B'} (white) vs {'B' if a_white else 'A'} (black): "
                f"{result} {reason}, {len(moves)} plies, errors {len(errors)}")
        print(line, flush=True)
        games.write(line + "\n" + " ".join(moves) + "\n")
    status_a = a.quit()
    status_b = b.quit()
    referee.engine.quit()
    if status_a != 0:
        all_errors.append(f"A exited with status {status_a}")
    print(f"score A {score['A']} - B {score['B']}; moves A {stats['moves_A']}, B {stats['moves_B']}; "
          f"largest share of the clock used for one move: A {stats['max_share_A']:.2f}, "
          f"B {stats['max_share_B']:.2f}; info lines {stats['info']}; "
          f"ponder searches {stats['ponders']}, hits {stats['ponderhits']}; A exit status {status_a}")
    for e in all_errors:
        print("ERROR", e)
    print("no rule broken" if not all_errors else f"{len(all_errors)} errors")
    return 0 if not all_errors else 1


if __name__ == "__main__":
    sys.exit(main())
