#!/usr/bin/env python3
"""Soak test: many fast games with the real Varno binary, every move checked
by an independent referee (Python 3 standard library only; not run in CI).

    VARNO_MATCH_SH=/path/to/match.sh tools/soak.py --engine build-soak/varno   # the default mix below
    tools/soak.py --selfplay 20 --auto 10 --match ""   # a short run
    tools/soak.py --jobs 8 --out /tmp/soak --keep      # keep every transcript

Three kinds of games, run side by side on --jobs worker threads:
- self-play: two Varno processes driven over the xboard protocol the way
  XBoard drives them (handshake, ping/pong, force + setboard, time/otim before
  every move, go for the first move of each side), with a fixed time per move
  ("st 1" and a small "time") or a clock of 40 moves in a few seconds that the
  script keeps like a GUI; a quarter of them with pondering ("hard");
- autoplay: one Varno process plays both sides, one "auto" per move;
- XBoard matches: match.sh (an XBoard match driver, kept outside this
  repository: --match-sh, the environment variable VARNO_MATCH_SH, or
  match.sh on PATH) against Debian engines (default fairymax and phalanx),
  whose debug logs are replayed through the referee; --match "" plays none.
Start positions: random openings of 2-8 plies chosen with the referee, and the
positions of --wac (default tools/wac.epd, the Win at Chess suite; some with a
few random plies added).

The referee is Stockfish (/usr/games/stockfish): "go perft 1" lists the legal
moves, "d" gives the FEN and the checkers after each move.  A game ends by
checkmate or stalemate (the referee finds no legal move; the engine to move
must then answer "game has ended."), the fifty-move rule, threefold
repetition, bare kings (K v K, K+minor v K), or the ply cap.

Faults recorded (each with its game's transcript under --out): crash (the
engine's output ends or the process exits), hang (no move or pong within
--move-timeout seconds), illegal move, wrong move text (piece letter, capture
mark, promotion letter or a check mark without check), "game has ended."
while legal moves exist, a move in a mated or stalemated position, a false
"computer mates", a complaint about valid input ("illegal move", "Illegal
position", "Error", "unknown command"), output on standard error, and "quit"
that does not end the process with status 0.  Time overruns are counted but
are no faults (the game goes on).

Exit status 0 when no fault was found, 1 otherwise.
"""

import argparse
import collections
import concurrent.futures
import os
import queue
import random
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from stockfish_uci import Engine

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"

VARNO_MOVE = re.compile(r"^([KQRBN]?)([a-h][1-8])([-x])([a-h][1-8])([QRBN]?)(\+?)$")
UCI_MOVE = re.compile(r"^[a-h][1-8][a-h][1-8][qrbn]?$")
THINKING = re.compile(r"^ ?-?\d+ +-?\d+ +-?\d+ +-?\d+( .*)?$")
COMPLAINT = re.compile(r"illegal move|Illegal|Error|unknown command")
KNOWN_LINES = re.compile(
    r"^(|move .*|computer mates|game has ended\.|normal mode on|autoplay mode on|force mode on|"
    r"ponder (on|off)|post (on|off)|pong .*|feature .*|opponent's name is .*|"
    r"Varno .*|Windows/Linux build .*|This program only works.*|chess gui\..*|or 'quit'.*)$")


class Fault(Exception):
    """Ends a game: kind is one of the fault names counted in the report."""

    def __init__(self, kind, detail):
        super().__init__(f"{kind}: {detail}")
        self.kind = kind
        self.detail = detail


# ---------------------------------------------------------------- referee

class Referee(Engine):
    """One Stockfish process: legal moves and the position after a move."""

    def legal_moves(self, fen):
        return set(self.perft(fen, 1)[1])

    def play(self, fen, move=None):
        """(FEN after the move, True if the side to move is then in check); no move: the FEN as read."""
        self.send(f"position fen {fen}" + (f" moves {move}" if move else ""))
        self.send("d")
        lines = self.read_until("Checkers:")
        new_fen = next(line[5:].strip() for line in lines if line.startswith("Fen:"))
        return new_fen, lines[-1][len("Checkers:"):].strip() != ""


_local = threading.local()
_all_referees = []
_referee_lock = threading.Lock()


def referee():
    if not hasattr(_local, "referee"):
        _local.referee = Referee(path=ARGS.referee)
        with _referee_lock:
            _all_referees.append(_local.referee)
    return _local.referee


# ---------------------------------------------------------------- chess helpers

def board_of(fen):
    """{square: piece letter} of a FEN's first field."""
    board = {}
    for rank_index, row in enumerate(fen.split()[0].split("/")):
        file_index = 0
        for ch in row:
            if ch.isdigit():
                file_index += int(ch)
            else:
                board["abcdefgh"[file_index] + str(8 - rank_index)] = ch
                file_index += 1
    return board


def varno_to_uci(text, fen):
    """(coordinate move, parsed parts or None for castling), or (None, None) for a text of no known form."""
    white = fen.split()[1] == "w"
    if text in ("0-0", "0-0-0", "O-O", "O-O-O"):   # Varno writes letters, some opponents zeros
        rank = "1" if white else "8"
        return ("e" + rank + ("g" if len(text) == 3 else "c") + rank), None
    m = VARNO_MOVE.match(text)
    if not m:
        return None, None
    return m.group(2) + m.group(4) + m.group(5).lower(), m.groups()


def text_mistakes(parts, uci, fen, gives_check):
    """What the long algebraic text of a legal move gets wrong (empty when nothing)."""
    if parts is None:
        return []
    letter, src, sep, dst, promo, check = parts
    board = board_of(fen)
    piece = board.get(src, "?").upper()
    mistakes = []
    if letter != ("" if piece == "P" else piece):
        mistakes.append(f"piece letter '{letter}' for a {piece}")
    capture = dst in board or (piece == "P" and src[0] != dst[0])
    if (sep == "x") != capture:
        mistakes.append(f"'{sep}' for a {'capture' if capture else 'quiet move'}")
    if promo.lower() != uci[4:]:
        mistakes.append("promotion letter")
    # Root moves carry no check flag, so a missing "+" is expected; a "+" must be a check.
    if check and not gives_check:
        mistakes.append("'+' without check")
    return mistakes


def bare_kings(fen):
    pieces = [p for p in board_of(fen).values() if p not in "Kk"]
    return not pieces or (len(pieces) == 1 and pieces[0] in "NBnb")


def position_key(fen):
    return " ".join(fen.split()[:4])


# ---------------------------------------------------------------- engine process

class Engine:
    """One Varno process in its own working directory; a reader thread queues its output lines."""

    def __init__(self, name, workdir, transcript, t0):
        self.name = name
        self.transcript = transcript
        self.t0 = t0
        self.stderr_path = os.path.join(workdir, "stderr.txt")
        self.stderr = open(self.stderr_path, "wb")
        self.proc = subprocess.Popen([ARGS.engine], cwd=workdir, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=self.stderr, bufsize=0)
        self.lines = queue.Queue()
        self.unexpected = []
        self.mate_claims = 0
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for raw in self.proc.stdout:
            self.lines.put(raw.decode("latin-1").rstrip("\r\n"))
        self.lines.put(None)

    def log(self, arrow, text):
        self.transcript.append(f"{time.monotonic() - self.t0:8.3f} {self.name} {arrow} {text}")

    def send(self, *lines):
        for text in lines:
            self.log(">", text)
        try:
            self.proc.stdin.write(("\n".join(lines) + "\n").encode())
            self.proc.stdin.flush()
        except OSError as error:
            raise Fault("crash", f"{self.name}: writing failed ({error}), exit status {self.proc.poll()}")

    def expect(self, wanted, timeout, what):
        """Reads lines until one matches the regex wanted; returns (that line, the lines before it)."""
        deadline = time.monotonic() + timeout
        before = []
        while True:
            left = deadline - time.monotonic()
            try:
                line = self.lines.get(timeout=max(left, 0.0))
            except queue.Empty:
                raise Fault("hang", f"{self.name}: no {what} within {timeout:g} s")
            if line is None:
                try:
                    status = self.proc.wait(timeout=2)
                except subprocess.TimeoutExpired:
                    status = "none (still running)"
                raise Fault("crash", f"{self.name}: output ended while waiting for {what}, exit status {status}")
            self.log("<", line)
            if COMPLAINT.search(line):
                raise Fault("complaint", f"{self.name}: '{line}'")
            if line == "computer mates":
                self.mate_claims += 1
            elif not KNOWN_LINES.match(line) and not THINKING.match(line):
                self.unexpected.append(line)
            if re.search(wanted, line):
                return line, before
            before.append(line)

    def quit(self):
        """Sends quit; a fault unless the process ends with status 0 and wrote nothing on standard error."""
        self.send("quit")
        try:
            status = self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            raise Fault("hang", f"{self.name}: still running 10 s after quit")
        self.stderr.close()
        if status != 0:
            raise Fault("crash", f"{self.name}: exit status {status} after quit")
        with open(self.stderr_path, "rb") as f:
            err = f.read()
        if err:
            raise Fault("stderr", f"{self.name}: {err[:300]!r}")

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        if not self.stderr.closed:
            self.stderr.close()
        with open(self.stderr_path, "rb") as f:
            err = f.read()
        if err:
            self.log("!", f"standard error: {err[:1000]!r}")


def handshake(engine, clock_line, ponder, post):
    """What XBoard sends before a game, then the start position."""
    engine.expect(r"^or 'quit'", ARGS.move_timeout, "banner")
    engine.send("xboard", "protover 2")
    engine.expect(r"^feature done=1", ARGS.move_timeout, "feature done=1")
    engine.send("accepted ping", "accepted setboard", "accepted time", "accepted colors", "accepted done")
    engine.send("new", "random", clock_line, "post" if post else "nopost", "hard" if ponder else "easy", "ping 1")
    engine.expect(r"^pong 1$", ARGS.move_timeout, "pong 1")


def set_position(engine, fen):
    engine.send("force", f"setboard {fen}", "computer", "ping 2")
    engine.expect(r"^pong 2$", ARGS.move_timeout, "pong 2 after setboard")


# ---------------------------------------------------------------- one game

class Game:
    """The referee's view of one game: position, legal moves, history, and how it ended."""

    def __init__(self, record, fen):
        self.record = record
        self.fen = fen
        self.legal = referee().legal_moves(fen)
        self.keys = collections.Counter([position_key(fen)])
        self.plies = 0

    def play(self, engine, text):
        """Checks the engine's move text against the referee; returns the coordinate move."""
        uci, parts = varno_to_uci(text, self.fen)
        if uci is None or uci not in self.legal:
            raise Fault("illegal", f"{engine.name} played '{text}' in {self.fen}; "
                                   f"legal: {' '.join(sorted(self.legal))}")
        new_fen, in_check = referee().play(self.fen, uci)
        for mistake in text_mistakes(parts, uci, self.fen, in_check):
            self.record["text_faults"].append(f"{text} in {self.fen}: {mistake}")
        if int(new_fen.split()[4]) == 0:
            self.keys.clear()
        self.keys[position_key(new_fen)] += 1
        self.fen = new_fen
        self.legal = referee().legal_moves(new_fen)
        self.plies += 1
        self.record["plies"] = self.plies
        engine.log("#", f"ply {self.plies} {uci} -> {new_fen}, {len(self.legal)} legal")
        if not self.legal:
            return uci, ("checkmate" if in_check else "stalemate")
        if int(new_fen.split()[4]) >= 100:
            return uci, "fifty-move rule"
        if self.keys[position_key(new_fen)] >= 3:
            return uci, "threefold repetition"
        if bare_kings(new_fen):
            return uci, "bare kings"
        if self.plies >= ARGS.ply_cap:
            return uci, "ply cap"
        return uci, None

    def result_text(self, end):
        if end == "checkmate":
            return "0-1 {Black mates}" if self.fen.split()[1] == "w" else "1-0 {White mates}"
        return "1/2-1/2 {" + end + "}"


def expect_move(engine, record):
    """The engine's next move text; a claim of mate since its last move is false (the game went on)."""
    claims = engine.mate_claims
    line, before = engine.expect(r"^(move |game has ended\.)", ARGS.move_timeout, "move")
    if engine.mate_claims > claims:
        record["faults"].append(("false mate claim", f"{engine.name}: 'computer mates' after a move that did not mate"))
    if line.startswith("game has ended"):
        raise Fault("no result", f"{engine.name}: 'game has ended.' with legal moves left")
    return line[5:].strip()


def expect_game_end(engine):
    line, _ = engine.expect(r"^(move |game has ended\.)", ARGS.move_timeout, "'game has ended.'")
    if line.startswith("move"):
        raise Fault("move after end", f"{engine.name}: '{line}' in a position without legal moves")


class Clock:
    """The time of one side as a GUI keeps it: 40 moves in a few seconds, or a fixed time per move."""

    def __init__(self, tc):
        self.tc = tc
        self.left_ms = tc[1] * 1000 if tc[0] == "level" else tc[1] * 10
        self.moves = 0

    def centis(self):
        return max(self.left_ms // 10, 0) if self.tc[0] == "level" else self.tc[1]

    def charge(self, ms, record):
        self.moves += 1
        if self.tc[0] == "level":
            self.left_ms -= ms
            if self.left_ms < 0:
                record["overruns"] += 1
                self.left_ms = 0
            if self.moves % 40 == 0:
                self.left_ms += self.tc[1] * 1000
        elif ms > self.tc[1] * 10:
            record["overruns"] += 1


def clock_command(tc):
    return f"level 40 0:{tc[1]:02d} 0" if tc[0] == "level" else "st 1"


def play_selfplay(record, workdir, transcript, t0):
    rng = random.Random(record["seed"])
    tc = record["tc"]
    engines = [Engine("W", os.path.join(workdir, "w"), transcript, t0),
               Engine("B", os.path.join(workdir, "b"), transcript, t0)]
    record["_engines"] = engines
    for e in engines:
        handshake(e, clock_command(tc), record["ponder"], rng.random() < 0.8)
        set_position(e, record["fen"])
    game = Game(record, record["fen"])
    clocks = {e.name: Clock(tc) for e in engines}
    mover = engines[0] if game.fen.split()[1] == "w" else engines[1]
    other = engines[1] if mover is engines[0] else engines[0]
    started = {e.name: False for e in engines}

    def tell_time(engine, opponent):
        engine.send(f"time {clocks[engine.name].centis()}", f"otim {clocks[opponent.name].centis()}")

    tell_time(mover, other)
    mover.send("go")
    started[mover.name] = True
    since = time.monotonic()
    end = None
    while end is None:
        text = expect_move(mover, record)
        clocks[mover.name].charge(int((time.monotonic() - since) * 1000), record)
        uci, end = game.play(mover, text)
        if end in ("checkmate", "stalemate") or end is None:
            tell_time(other, mover)
            other.send(uci)
            if not started[other.name]:
                other.send("go")
                started[other.name] = True
            since = time.monotonic()
        if end in ("checkmate", "stalemate"):
            expect_game_end(other)
        mover, other = other, mover
    record["outcome"] = end
    claims = [e.mate_claims for e in engines]
    for number, e in enumerate(engines):
        e.send(f"result {game.result_text(end)}", "force", f"ping {9 + number}")
        _, before = e.expect(rf"^pong {9 + number}$", ARGS.move_timeout, "pong after the game")
        for line in before:
            if line.startswith("move "):
                record["faults"].append(("unrequested move", f"{e.name}: '{line}' after the game ended"))
    # "computer mates" follows the mover's last move line; after any other end it is false.
    if end != "checkmate" and [e.mate_claims for e in engines] != claims:
        record["faults"].append(("false mate claim", "'computer mates' after the last move, which did not mate"))
    record["mate_announced"] = sum(e.mate_claims for e in engines)
    if end == "checkmate" and record["mate_announced"] == 0:
        record["notes"].append("checkmate without 'computer mates'")
    for e in engines:
        e.quit()


def play_autoplay(record, workdir, transcript, t0):
    rng = random.Random(record["seed"])
    engine = Engine("A", os.path.join(workdir, "a"), transcript, t0)
    record["_engines"] = [engine]
    handshake(engine, "st 1", False, rng.random() < 0.5)
    set_position(engine, record["fen"])
    engine.send(f"time {record['tc'][1]}")
    game = Game(record, record["fen"])
    end = None
    while end is None:
        engine.send("auto")
        _, end = game.play(engine, expect_move(engine, record))
    if end in ("checkmate", "stalemate"):
        engine.send("auto")
        expect_game_end(engine)
    record["outcome"] = end
    engine.send(f"result {game.result_text(end)}", "force", "ping 9")
    _, before = engine.expect(r"^pong 9$", ARGS.move_timeout, "pong after the game")
    for line in before:
        if line.startswith("move "):
            record["faults"].append(("unrequested move", f"{engine.name}: '{line}' after the game ended"))
    engine.quit()


def run_game(record):
    t0 = time.monotonic()
    transcript = [f"game {record['id']} ({record['kind']}) from {record['fen']} [{record['source']}], "
                  f"clock {record['tc']}, ponder {record['ponder']}"]
    workdir = tempfile.mkdtemp(prefix=f"g{record['id']:03d}-", dir=ARGS.workroot)
    for sub in ("w", "b", "a"):
        os.mkdir(os.path.join(workdir, sub))
    try:
        (play_selfplay if record["kind"] == "self-play" else play_autoplay)(record, workdir, transcript, t0)
    except Fault as fault:
        record["faults"].append((fault.kind, fault.detail))
        record["outcome"] = "aborted by fault"
    for e in record.pop("_engines", []):
        e.kill()
        for line in e.unexpected:
            record["notes"].append(f"{e.name} unexpected output: {line!r}")
    record["seconds"] = time.monotonic() - t0
    for text in record["text_faults"]:
        record["faults"].append(("move text", text))
    if record["faults"] or ARGS.keep:
        path = os.path.join(ARGS.out, f"game-{record['id']:03d}.txt")
        with open(path, "w") as f:
            f.write("\n".join(transcript + [f"faults: {record['faults']}", f"notes: {record['notes']}"]) + "\n")
        record["transcript"] = path
    shutil.rmtree(workdir, ignore_errors=True)
    return record


# ---------------------------------------------------------------- start positions

def random_plies(fen, count, rng):
    """fen after count random legal plies (fewer if the game ends first)."""
    ref = referee()
    for _ in range(count):
        legal = sorted(ref.legal_moves(fen))
        if not legal:
            break
        fen, _ = ref.play(fen, rng.choice(legal))
    return fen


def wac_fens():
    fens = []
    with open(ARGS.wac) as f:
        for line in f:
            fields = line.split()
            if len(fields) >= 4:
                fens.append(" ".join(fields[:4]) + " 0 1")
    return fens


def start_positions(count, rng):
    """Half random openings of 2-8 plies, half WAC positions (a third with 1-3 random plies)."""
    wac = wac_fens()
    rng.shuffle(wac)
    ref = referee()
    out = []
    while len(out) < count:
        if len(out) % 2 == 0 or not wac:
            plies = rng.randint(2, 8)
            fen, source = random_plies(START_FEN, plies, rng), f"random opening of {plies} plies"
        else:
            base = wac.pop()
            extra = rng.choice([0, 0, rng.randint(1, 3)])
            fen = random_plies(ref.play(base)[0], extra, rng)
            source = "wac.epd" + (f" + {extra} random plies" if extra else "")
        if ref.legal_moves(fen) and not bare_kings(fen):
            out.append((fen, source))
    return out


# ---------------------------------------------------------------- XBoard matches

def replay_match_log(path, records):
    """Checks every move of the games in one XBoard debug log with the referee."""
    ref = referee()
    game = None
    with open(path, errors="replace") as f:
        for line in f:
            if line.startswith("New game ("):
                game = {"fen": START_FEN, "plies": 0, "line": line.strip()}
                records.append(game)
                continue
            m = re.match(r"^\d+ <(first |second): move (\S+)\s*$", line)
            if not m or game is None or game.get("fault"):
                continue
            who = "varno" if m.group(1) == "first " else "opponent"
            text = m.group(2)
            legal = ref.legal_moves(game["fen"])
            uci = text if UCI_MOVE.match(text) else varno_to_uci(text, game["fen"])[0]
            if uci not in legal:
                game["fault"] = f"{who} played '{text}' in {game['fen']} ({path})"
                continue
            game["fen"], _ = ref.play(game["fen"], uci)
            game["plies"] += 1


def run_match(opponent, games, out):
    """One match.sh run; returns its summary line, the PGN table rows and the referee's replay."""
    workdir = tempfile.mkdtemp(prefix=f"match-{opponent}-", dir=ARGS.workroot)
    os.mkdir(os.path.join(workdir, "opponent"))
    command = [ARGS.match_sh, "-a", ARGS.engine, "-A", workdir, "-b", opponent,
               "-B", os.path.join(workdir, "opponent"), "-n", str(games),
               "-tc", ARGS.match_tc, "-mps", "40", "-o", out, "-q"]
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    summary = done.stdout.strip().splitlines()[-1] if done.stdout.strip() else f"no output, status {done.returncode}"
    rows = []
    tsv = os.path.join(out, "games.tsv")
    if os.path.exists(tsv):
        with open(tsv) as f:
            rows = [line.rstrip("\n").split("\t") for line in f][1:]
    replay = []
    exits = []
    for name in sorted(os.listdir(out)):
        if re.match(r"^seg\d+\.debug$", name):
            replay_match_log(os.path.join(out, name), replay)
        if re.match(r"^seg\d+\.procs$", name):
            exits += abnormal_exits(os.path.join(out, name))
    shutil.rmtree(workdir, ignore_errors=True)
    return {"opponent": opponent, "command": " ".join(command), "status": done.returncode,
            "summary": summary, "rows": rows, "replay": replay, "exits": exits}


def abnormal_exits(path):
    """(program, status) of every process in a procwatch record that exited other than with status 0."""
    started, exits = {}, []
    with open(path, errors="replace") as f:
        for line in f:
            fields = line.split()
            if len(fields) >= 5 and fields[2] == "start":
                started[fields[3]] = fields[4]
            elif len(fields) >= 5 and fields[2] == "exit" and fields[4] != "code=0":
                exits.append((started.get(fields[3], "?"), fields[4]))
    return exits


def match_outcome(comment):
    text = comment.lower()
    for key, kind in (("checkmate", "checkmate"), ("mate", "checkmate"), ("stalemate", "stalemate"),
                      ("50", "fifty-move rule"), ("fifty", "fifty-move rule"), ("repetition", "threefold repetition"),
                      ("insufficient", "bare kings"), ("material", "bare kings"), ("resign", "resignation"),
                      ("error writing to", "aborted: a program exited")):
        if key in text:
            return "stalemate" if "stalemate" in text else kind
    return "other: " + comment


# ---------------------------------------------------------------- main

def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--engine", default=os.path.join(REPO, "build-soak", "varno"))
    parser.add_argument("--referee", default="/usr/games/stockfish")
    parser.add_argument("--wac", default=os.path.join(HERE, "wac.epd"),
                        help="EPD file of start positions (default tools/wac.epd)")
    parser.add_argument("--match-sh", default=os.environ.get("VARNO_MATCH_SH") or shutil.which("match.sh"),
                        help="XBoard match driver (default $VARNO_MATCH_SH, else match.sh on PATH)")
    parser.add_argument("--selfplay", type=int, default=140, help="self-play games (default 140)")
    parser.add_argument("--auto", type=int, default=50, help="autoplay games (default 50)")
    parser.add_argument("--match", default="fairymax:10,phalanx:10",
                        help="XBoard matches, OPPONENT:GAMES,... ('' for none)")
    parser.add_argument("--match-tc", default="0:06", help="match clock for 40 moves (default 0:06)")
    parser.add_argument("--jobs", type=int, default=6, help="games played at once (default 6)")
    parser.add_argument("--ply-cap", type=int, default=300)
    parser.add_argument("--move-timeout", type=float, default=20.0, help="seconds before a hang (default 20)")
    parser.add_argument("--seed", type=int, default=7)
    parser.add_argument("--out", default=None, help="folder for the report and transcripts (default: new /tmp/soak.*)")
    parser.add_argument("--keep", action="store_true", help="keep the transcripts of all games")
    ARGS = parser.parse_args()
    ARGS.engine = os.path.abspath(ARGS.engine)
    for program in (ARGS.engine, ARGS.referee):
        if not os.access(program, os.X_OK):
            sys.exit(f"soak.py: {program} is not an executable program (build Varno; apt-get install stockfish)")
    if ARGS.match and not (ARGS.match_sh and os.access(ARGS.match_sh, os.X_OK)):
        sys.exit("soak.py: no XBoard match driver: give --match-sh PATH or set VARNO_MATCH_SH, "
                 "or play no matches with --match ''")
    if not os.access(ARGS.wac, os.R_OK):
        sys.exit(f"soak.py: cannot read the start positions {ARGS.wac}")
    ARGS.out = ARGS.out or tempfile.mkdtemp(prefix="soak.")
    os.makedirs(ARGS.out, exist_ok=True)
    ARGS.workroot = tempfile.mkdtemp(prefix="work.", dir=ARGS.out)
    started = time.monotonic()
    rng = random.Random(ARGS.seed)

    positions = start_positions(ARGS.selfplay + ARGS.auto, rng)
    records = []
    for number, (fen, source) in enumerate(positions, 1):
        kind = "self-play" if number <= ARGS.selfplay else "autoplay"
        if kind == "self-play":
            tc = rng.choice([("st", 30), ("st", 40), ("st", 50), ("level", 5), ("level", 8), ("level", 12)])
        else:
            tc = ("st", rng.choice([30, 40, 50]))
        records.append({"id": number, "kind": kind, "fen": fen, "source": source, "tc": tc,
                        "ponder": kind == "self-play" and rng.random() < 0.25, "seed": rng.randrange(1 << 30),
                        "plies": 0, "outcome": None, "faults": [], "text_faults": [], "notes": [],
                        "overruns": 0})
    print(f"{len(records)} engine games on {ARGS.jobs} threads, matches: {ARGS.match or 'none'}; "
          f"output in {ARGS.out}", flush=True)

    matches = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as match_pool:
        match_futures = []
        for item in filter(None, ARGS.match.split(",")):
            opponent, games = item.split(":")
            match_futures.append(match_pool.submit(run_match, opponent, int(games),
                                                   os.path.join(ARGS.out, f"match-{opponent}")))
        with concurrent.futures.ThreadPoolExecutor(max_workers=ARGS.jobs) as pool:
            for record in pool.map(run_game, records):
                faults = "; ".join(f"{k}: {d}" for k, d in record["faults"])
                print(f"game {record['id']:3d} {record['kind']:9s} {record['plies']:3d} plies "
                      f"{record['seconds']:5.1f} s  {record['outcome']}" + (f"  FAULT {faults}" if faults else ""),
                      flush=True)
        for future in match_futures:
            matches.append(future.result())
            print(f"match {matches[-1]['opponent']}: {matches[-1]['summary']}", flush=True)
    for ref in _all_referees:
        ref.close()
    shutil.rmtree(ARGS.workroot, ignore_errors=True)
    report(records, matches, time.monotonic() - started)


def report(records, matches, wall):
    lines = [f"command: {' '.join(sys.argv)}", f"engine: {ARGS.engine}", f"referee: {ARGS.referee}"]
    outcomes = collections.Counter()
    faults = collections.Counter()
    total_games = total_plies = 0
    for kind in ("self-play", "autoplay"):
        group = [r for r in records if r["kind"] == kind]
        if not group:
            continue
        plies = sum(r["plies"] for r in group)
        total_games += len(group)
        total_plies += plies
        by_end = collections.Counter(r["outcome"] for r in group)
        outcomes.update(by_end)
        lines.append(f"{kind}: {len(group)} games, {plies} plies checked, "
                     f"time overruns {sum(r['overruns'] for r in group)}, ends: "
                     + ", ".join(f"{k} {v}" for k, v in sorted(by_end.items())))
    ponder = [r for r in records if r["ponder"]]
    lines.append(f"  of the self-play games {len(ponder)} with pondering, "
                 f"{sum(1 for r in records if r['tc'][0] == 'level')} on a clock of 40 moves")
    for r in records:
        for kind, detail in r["faults"]:
            faults[kind] += 1
    for m in matches:
        replayed = sum(g["plies"] for g in m["replay"])
        bad = [g["fault"] for g in m["replay"] if g.get("fault")]
        by_end = collections.Counter(match_outcome(row[6] if len(row) > 6 else "") for row in m["rows"])
        outcomes.update(by_end)
        total_games += len(m["rows"])
        total_plies += replayed
        lines.append(f"XBoard match vs {m['opponent']}: {len(m['rows'])} games, {replayed} plies replayed "
                     f"through the referee, illegal by the referee: {len(bad)}, ends: "
                     + ", ".join(f"{k} {v}" for k, v in sorted(by_end.items())))
        varno_exits = [status for program, status in m["exits"] if program == ARGS.engine]
        other_exits = [f"{program} {status}" for program, status in m["exits"] if program != ARGS.engine]
        lines.append(f"  process exits other than status 0 (procwatch): Varno {len(varno_exits)} "
                     f"{varno_exits or ''}, opponent {len(other_exits)} {other_exits or ''}")
        for status in varno_exits:
            faults["crash (match)"] += 1
        lines.append(f"  match.sh: {m['summary']}")
        lines.append(f"  ({m['command']})")
        for text in bad:
            faults["illegal (match)"] += 1
            lines.append(f"  ILLEGAL: {text}")
    lines.append(f"total: {total_games} games, {total_plies} plies; ends: "
                 + ", ".join(f"{k} {v}" for k, v in sorted(outcomes.items())))
    lines.append("faults: " + (", ".join(f"{k} {v}" for k, v in sorted(faults.items())) or "none"))
    for r in records:
        for kind, detail in r["faults"]:
            lines.append(f"  game {r['id']}: {kind}: {detail}  [{r.get('transcript', '')}]")
    notes = [(r["id"], n) for r in records for n in r["notes"]]
    if notes:
        lines.append(f"notes ({len(notes)}):")
        lines += [f"  game {i}: {n}" for i, n in notes[:40]]
    lines.append(f"wall time: {wall:.0f} s")
    text = "\n".join(lines)
    print(text)
    with open(os.path.join(ARGS.out, "report.txt"), "w") as f:
        f.write(text + "\n")
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
