#!/usr/bin/env bash
# The deep perft counts, too slow for the test suite: every position of a
# perft EPD file (four FEN fields, then ";Dn count" operations) at its
# deepest listed depth, through the engine's own "perft" command, compared
# with the listed count.  Prints one line a position and fails on a mismatch.
#
#     bench/perft_deep.sh [build directory] [epd file] [deepest depth]
#
# Defaults: build, the standard positions of the perft test
# (tests/movegen/perft_standard.epd), depth 6.
set -euo pipefail

build=${1:-build}
epd=${2:-$(dirname "$0")/../tests/movegen/perft_standard.epd}
limit=${3:-6}
engine="$build/varno"
[ -x "$engine" ] || { echo "no $engine: build the tree first" >&2; exit 1; }
[ -r "$epd" ] || { echo "cannot read $epd" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
engine=$(cd "$(dirname "$engine")" && pwd)/varno
failed=0
while IFS= read -r line; do
  [ -n "$line" ] || continue
  fen=${line%%;*}
  name=$(grep -o ';id [^;]*' <<<"$line" | sed 's/^;id //') || name=$fen
  depth=0 count=0
  for field in $(grep -o ';D[0-9]* [0-9]*' <<<"$line" | tr ' ' ':'); do
    d=${field#;D}; d=${d%%:*}
    if [ "$d" -le "$limit" ] && [ "$d" -gt "$depth" ]; then depth=$d; count=${field#*:}; fi
  done
  [ "$depth" -gt 0 ] || continue
  result=$(cd "$work" && printf 'new\nsetboard %s\nperft %d\nquit\n' "$fen" "$depth" | "$engine" | grep '^perft')
  got=$(awk '{print $3}' <<<"$result")
  mark=ok
  [ "$got" = "$count" ] || { mark="MISMATCH (expected $count)"; failed=1; }
  printf '%-34s %s  %s\n' "$name" "$result" "$mark"
done <"$epd"
exit $failed
