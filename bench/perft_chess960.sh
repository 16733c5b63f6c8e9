#!/usr/bin/env bash
# Chess960 perft of all 960 start arrangements, through the engine's own
# "variant fischerandom", "setboard" and "perft" commands, each compared
# with Stockfish's count when Stockfish is installed (apt-get install
# stockfish).  Too slow for the test suite; run on request.  Prints one
# line an arrangement (its number, X-FEN, count) and fails on a mismatch.
#
#     bench/perft_chess960.sh [build directory] [depth]
#
# Defaults: build, depth 4.  The arrangements are numbered as usual
# (0 = bbqnnrkr, 518 = the standard one).
set -euo pipefail

build=${1:-build}
depth=${2:-4}
engine="$build/varno"
stockfish=$(command -v stockfish || echo /usr/games/stockfish)
[ -x "$engine" ] || { echo "no $engine: build the tree first" >&2; exit 1; }

# The back rank of arrangement n: bishops on a light and a dark square, the
# queen, the knights, then rook, king, rook on the three squares left.
arrangements() {
    python3 - <<'PY'
from itertools import combinations
KNIGHTS = list(combinations(range(5), 2))
for n in range(960):
    rank = [None] * 8
    n, light = divmod(n, 4)
    rank[2 * light + 1] = "b"
    n, dark = divmod(n, 4)
    rank[2 * dark] = "b"
    n, queen = divmod(n, 6)
    free = [i for i in range(8) if rank[i] is None]
    rank[free[queen]] = "q"
    free = [i for i in range(8) if rank[i] is None]
    for k in KNIGHTS[n]:
        rank[free[k]] = "n"
    free = [i for i in range(8) if rank[i] is None]
    for square, piece in zip(free, "rkr"):
        rank[square] = piece
    black = "".join(rank)
    print("%s/pppppppp/8/8/8/8/PPPPPPPP/%s w KQkq - 0 1" % (black, black.upper()))
PY
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
arrangements > "$work/fens"

{
    echo "variant fischerandom"
    while read -r fen; do printf 'setboard %s\nperft %d\n' "$fen" "$depth"; done < "$work/fens"
    echo quit
} | "$engine" | sed -n 's/^perft [0-9]*: \([0-9]*\) nodes.*/\1/p' > "$work/varno"

if [ -x "$stockfish" ]; then
    {
        echo uci
        echo "setoption name UCI_Chess960 value true"
        while read -r fen; do printf 'position fen %s\ngo perft %d\n' "$fen" "$depth"; done < "$work/fens"
        echo isready
    } | "$stockfish" | sed -n 's/^Nodes searched: //p' > "$work/stockfish"
else
    echo "stockfish not found: the counts are not compared" >&2
    cp "$work/varno" "$work/stockfish"
fi

paste -d' ' "$work/fens" "$work/varno" "$work/stockfish" | awk -v depth="$depth" '
    { fen = $1 " " $2 " " $3 " " $4 " " $5 " " $6; mine = $7; theirs = $8 }
    { printf "%3d %s perft %d %s%s\n", NR - 1, fen, depth, mine, mine == theirs ? "" : " != " theirs }
    mine != theirs || mine == "" { bad++ }
    END { printf "%d arrangements, %d mismatches\n", NR, bad; exit bad > 0 }'
