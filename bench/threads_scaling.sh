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
# default; give as many idle cores as the most threads).
set -euo pipefail
bench=${1:-build/search_bench}
depth=${2:-9}
runs=${3:-3}
shift $(( $# < 3 ? $# : 3 ))
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1 2 4 8)
cores=${CORES:-0-7}

median() { sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

echo "depth $depth, $runs runs each, cores $cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%8s %10s %8s %14s %12s\n' threads time/s speedup nodes nodes/s
base=""
for t in "${counts[@]}"; do
  times=() nodes=()
  for ((r = 0; r < runs; r++)); do
    line=$(taskset -c "$cores" "$bench" -t "$t" "$depth" | grep '^total:')
    times+=("$(sed -E 's/.*time ([0-9.]+) s.*/\1/' <<<"$line")")
    nodes+=("$(sed -E 's/total: nodes ([0-9]+),.*/\1/' <<<"$line")")
  done
  tm=$(printf '%s\n' "${times[@]}" | median)
  nd=$(printf '%s\n' "${nodes[@]}" | median)
  [ -n "$base" ] || base=$tm
  printf '%8s %10.2f %8.2f %14s %12.0f\n' "$t" "$tm" "$(echo "$base / $tm" | bc -l)" "$nd" \
    "$(echo "$nd / $tm" | bc -l)"
done
