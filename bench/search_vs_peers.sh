#!/usr/bin/env bash
# Varno's search speed next to the xboard engines of Debian, in one run: each
# engine searches the 33 positions of the "bench" command, one after another
# and never two engines at once, for the same time per position with
# thinking output on.  The figures are the node counts and times of each
# engine's last thinking line (every engine counts nodes in its own way, so
# the ratios say more than the absolute numbers).
#
#     bench/search_vs_peers.sh [build directory] [seconds per position] [positions]
#
# Defaults: build, 1 s, all 33.  Needs the Debian packages fairymax, phalanx
# and gnuchess (apt-get install fairymax phalanx gnuchess; /usr/games).
# The positions come from the build's search_bench ("search_bench list").
#
# Opening books are off (Varno "nobook", phalanx -b-, gnuchess's OwnBook
# option; fairymax has none).  GNU Chess is driven through its UCI face
# ("go movetime", info lines): its xboard adapter answers too slowly to be
# timed.  Fairy-Max knows no setboard: it gets the position in
# xboard's edit mode (castling rights then follow from the pieces on their
# home squares, and en passant is lost; no bench position has an en-passant
# square), and it is given three times the time on "st" because it spends
# only about a third of it; its own reported time is what counts.
set -euo pipefail

build=${1:-build}
secs=${2:-1}
count=${3:-33}
bench="$build/search_bench"
varno="$build/varno"

[ -x "$bench" ] && [ -x "$varno" ] || { echo "no $bench or $varno: build the tree first" >&2; exit 1; }
for e in fairymax phalanx gnuchess; do
    [ -x "/usr/games/$e" ] || command -v "$e" >/dev/null ||
        { echo "$e not found (apt-get install fairymax phalanx gnuchess)" >&2; exit 1; }
done

"$bench" list | head -n "$count" > "${TMPDIR:-/tmp}/varno_peer_positions.$$"
trap 'rm -f "${TMPDIR:-/tmp}/varno_peer_positions.$$"' EXIT

python3 - "$(cd "$build" && pwd)" "$secs" "${TMPDIR:-/tmp}/varno_peer_positions.$$" <<'PYTHON'
import os, re, selectors, subprocess, sys, time

build, secs, listing = sys.argv[1], int(float(sys.argv[2])), sys.argv[3]
fens = [line.strip() for line in open(listing) if line.strip()]
os.environ["PATH"] += os.pathsep + "/usr/games"

# depth, score, time (centiseconds), nodes: the xboard thinking line.
THINKING = re.compile(r"^\s*(\d+)[.&]?\s+(-?\+?\d+|[+-]?Mat\d+)\s+(\d+)\s+(\d+)\b")


class Engine:
    def __init__(self, argv, cwd):
        self.p = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, cwd=cwd, bufsize=0,
                                  start_new_session=True)
        os.set_blocking(self.p.stdout.fileno(), False)
        self.sel = selectors.DefaultSelector()
        self.sel.register(self.p.stdout, selectors.EVENT_READ)
        self.buf = b""

    def send(self, *lines):
        for line in lines:
            self.p.stdin.write((line + "\n").encode())
        self.p.stdin.flush()

    def lines(self, timeout):
        end = time.monotonic() + timeout
        while True:
            while b"\n" in self.buf:
                line, self.buf = self.buf.split(b"\n", 1)
                yield line.decode("utf-8", "replace").rstrip("\r")
            left = end - time.monotonic()
            if left <= 0 or not self.sel.select(min(left, 0.5)):
                if left <= 0:
                    return
                continue
            data = os.read(self.p.stdout.fileno(), 65536)
            if not data:
                return
            self.buf += data

    def wait_for(self, pattern, timeout):
        for line in self.lines(timeout):
            if re.search(pattern, line):
                return line
        return None

    def close(self):
        try:
            self.send("quit")
            self.p.wait(timeout=5)
        except (OSError, subprocess.TimeoutExpired):
            os.killpg(self.p.pid, 9)
            self.p.wait()


def edit_commands(fen):
    """xboard's edit mode for an engine without setboard."""
    board, side = fen.split()[:2]
    white, black = [], []
    for r, row in enumerate(board.split("/")):
        f = 0
        for ch in row:
            if ch.isdigit():
                f += int(ch)
                continue
            square = "abcdefgh"[f] + str(8 - r)
            (white if ch.isupper() else black).append(ch.upper() + square)
            f += 1
    pre = ["a2a3"] if side == "b" else []     # what xboard sends for Black to move
    return pre + ["edit", "#"] + white + ["c"] + black + ["."]


def search(engine, fen, setup, st, uses_setboard):
    engine.send("new", "force", *setup)
    if uses_setboard:
        engine.send("setboard " + fen)
    else:
        engine.send(*edit_commands(fen))
    engine.send("post", "st %d" % st, "ping 7")
    engine.wait_for(r"^pong 7", 10)
    engine.send("go")
    last = None
    for line in engine.lines(st * 4 + 20):
        m = THINKING.match(line)
        if m:
            last = m
        if line.startswith("move "):
            break
    if last is None:
        return None
    return int(last.group(1)), int(last.group(3)), int(last.group(4))


def uci_search(engine, fen, st):
    """GNU Chess through its UCI face (its xboard adapter answers too slowly
    to be timed): "go movetime", figures from the last info line."""
    engine.send("ucinewgame", "position fen %s 0 1" % " ".join(fen.split()[:4]), "isready")
    engine.wait_for(r"^readyok", 10)
    engine.send("go movetime %d" % (st * 1000))
    last = None
    depth = 0
    for line in engine.lines(st * 4 + 20):
        m = re.search(r" depth (\d+)", line)
        if m:
            depth = int(m.group(1))
        if line.startswith("info") and " nodes " in line and " time " in line:
            last = line
        if line.startswith("bestmove"):
            break
    if last is None:
        return None
    nodes = int(re.search(r" nodes (\d+)", last).group(1))
    millis = int(re.search(r" time (\d+)", last).group(1))
    return depth, millis // 10, nodes


ENGINES = [
    # name, command, setup commands after "new", st factor, setboard
    ("varno", [os.path.join(build, "varno")], ["nobook"], 1, True),
    ("fairymax", ["fairymax"], [], 3, False),
    ("phalanx", ["phalanx", "-b-"], [], 1, True),
    ("gnuchess", ["gnuchess", "-u"], ["setoption name OwnBook value false"], 1, None),
]

rows = []
for name, argv, setup, factor, setboard in ENGINES:
    engine = Engine(argv, build)
    if setboard is None:
        engine.send("uci")
        engine.wait_for(r"^uciok", 10)
        engine.send(*setup)
    else:
        engine.send("xboard", "protover 2")
        engine.wait_for(r"done=1", 5)
    nodes = centis = depths = searched = 0
    for fen in fens:
        if setboard is None:
            r = uci_search(engine, fen, secs * factor)
        else:
            r = search(engine, fen, setup, secs * factor, setboard)
        if r is None:
            continue
        depth, cs, n = r
        nodes += n
        centis += cs
        depths += depth
        searched += 1
    engine.close()
    rows.append((name, searched, nodes, centis / 100.0, depths / max(searched, 1)))
    print("%s done" % name, file=sys.stderr, flush=True)

load = " ".join(open("/proc/loadavg").read().split()[:3])
print("%d positions, st %d per position (fairymax st %d), load average %s"
      % (len(fens), secs, 3 * secs, load))
print("%-10s %9s %14s %10s %14s %10s" % ("engine", "positions", "nodes", "seconds", "nodes/s", "avg depth"))
for name, searched, nodes, seconds, depth in rows:
    rate = nodes / seconds if seconds > 0 else 0
    print("%-10s %9d %14d %10.2f %14.0f %10.1f" % (name, searched, nodes, seconds, rate, depth))
PYTHON
