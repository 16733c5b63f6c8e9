#!/usr/bin/env bash
# Time to depth of the parallel search: search_bench on the 33 bench
# positions to a fixed depth with 1, 2, 4 and 8 threads, each a fresh
# process (fresh tables), pinned with taskset, the median of several runs.
# Prints per thread count the median total time, the speed-up over one
# thread, the median nodes (all threads) and the nodes per second.
#
#     bench/threads_scaling.sh [search_bench] [depth] [runs] [threads...]
#
# Environment: CORES, the cores to pin to (taskset -c list, "0-7" by
# default; give as many idle cores as the most threads); POSITIONS, a file
# of "depth<TAB>FEN" lines to search instead of the bench positions, each to
# its own depth (the depth argument is then ignored).  game_positions.txt
# holds 142 positions from 40-moves-a-minute games, plies 20 to 120, each
# with the depth one thread needs about a second for: a game's searches are
# shorter than the bench's and many are endgames.
set -euo pipefail
bench=${1:-build/search_bench}
depth=${2:-9}
runs=${3:-3}
shift $(( $# < 3 ? $# : 3 ))
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1 2 4 8)
cores=${CORES:-0-7}

# One run with t threads: the bench positions, or each of POSITIONS to its
# depth; their "total:" lines are summed.
searches() {
  if [ -n "${POSITIONS:-}" ]; then
    while IFS=$'\t' read -r d fen; do
      taskset -c "$cores" "$bench" -t "$1" "$d" "$fen"
    done <"$POSITIONS"
  else
    taskset -c "$cores" "$bench" -t "$1" "$depth"
  fi
}

median() { sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

echo "${POSITIONS:+positions $POSITIONS, }depth $depth, $runs runs each, cores $cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%8s %10s %8s %14s %12s\n' threads time/s speedup nodes nodes/s
base=""
for t in "${counts[@]}"; do
  times=() nodes=()
  for ((r = 0; r < runs; r++)); do
    sums=$(searches "$t" | grep '^total:' |
           sed -E 's/total: nodes ([0-9]+),.*time ([0-9.]+) s.*/\1 \2/' |
           awk '{n += $1; s += $2} END {printf "%.0f %.3f\n", n, s}')
    nodes+=("${sums% *}")
    times+=("${sums#* }")
  done
  tm=$(printf '%s\n' "${times[@]}" | median)
  nd=$(printf '%s\n' "${nodes[@]}" | median)
  [ -n "$base" ] || base=$tm
  printf '%8s %10.2f %8.2f %14s %12.0f\n' "$t" "$tm" "$(echo "$base / $tm" | bc -l)" "$nd" \
    "$(echo "$nd / $tm" | bc -l)"
done
