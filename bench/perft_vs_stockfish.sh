#!/usr/bin/env bash
# Varno's perft rate next to Stockfish's on the start position, in one run.
#
#     bench/perft_vs_stockfish.sh [build directory] [depth] [rounds]
#
# Needs the Debian package stockfish.  Stockfish prints no time for perft, so
# its run is timed from outside, less the time of a perft 1 run (start-up).
# The two programs take turns for a few rounds and the best rate of each
# counts, which keeps a busy machine from deciding the ratio.
set -euo pipefail

build=${1:-build}
depth=${2:-6}
rounds=${3:-3}
bench="$build/perft_bench"
stockfish=$(command -v stockfish || echo /usr/games/stockfish)

[ -x "$bench" ] || { echo "no $bench: build the tree first" >&2; exit 1; }
[ -x "$stockfish" ] || { echo "stockfish not found (apt-get install stockfish)" >&2; exit 1; }

now() { date +%s.%N; }

sf_run() {
    printf 'position startpos\ngo perft %d\nquit\n' "$1" | "$stockfish" | sed -n 's/^Nodes searched: //p'
}

best() { if [ "$(echo "$1 > $2" | bc -l)" = 1 ]; then echo "$1"; else echo "$2"; fi; }

sf_rate=0
varno_rate=0
for _ in $(seq "$rounds"); do
    t0=$(now); sf_run 1 >/dev/null; t1=$(now)
    sf_nodes=$(sf_run "$depth"); t2=$(now)
    sf_time=$(echo "$t2 - $t1 - ($t1 - $t0)" | bc -l)
    sf_rate=$(best "$(echo "$sf_nodes / $sf_time / 1000000" | bc -l)" "$sf_rate")

    varno_line=$("$bench" "$depth" perft)
    varno_nodes=$(echo "$varno_line" | sed -n 's/.*: *\([0-9]*\) nodes.*/\1/p')
    varno_rate=$(best "$(echo "$varno_line" | sed -n 's/.* \([0-9.]*\) M nodes\/s.*/\1/p')" "$varno_rate")
done

printf 'varno     perft %d: %s nodes, %8.2f M nodes/s\n' "$depth" "$varno_nodes" "$varno_rate"
printf 'stockfish perft %d: %s nodes, %8.2f M nodes/s\n' "$depth" "$sf_nodes" "$sf_rate"
printf 'ratio varno/stockfish: %.3f\n' "$(echo "$varno_rate / $sf_rate" | bc -l)"
[ "$varno_nodes" = "$sf_nodes" ] || { echo "node counts differ" >&2; exit 1; }
