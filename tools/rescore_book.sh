#!/usr/bin/env bash
# Rescores the shipped opening book with Varno's own search:
#
#   tools/rescore_book.sh [BUILD_DIR]      (default: build, a release build)
#
# varno-book makes a book of the lines in book/openings.pgn (their positions,
# every score 0), the engine's "minmaxbook" searches the positions where the
# lines end and backs the values up by negamax, and the result becomes
# book/openings.bin, the book the build puts next to the engine.  The step is
# deterministic: the same lines and the same engine give the same file, byte
# for byte.  Run it when the lines or the engine's search change (the book
# tests tell when the committed file no longer matches) and commit the file.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(cd "${1:-build}" && pwd)
for tool in varno varno-book; do
  if [ ! -x "$build/$tool" ]; then
    echo "rescore_book.sh: no $build/$tool; build the engine first" >&2
    exit 1
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/varno-book" --min-games 1 --output "$work/openings.bin" "$root/book/openings.pgn"
started=$SECONDS
(cd "$work" && printf 'new\nminmaxbook\nquit\n' | "$build/varno" >minmaxbook.log)
# The walk ends with "previous: N, now M": M positions rescored of N.
summary=$(grep -a '^previous: [0-9]*, now [0-9]*$' "$work/minmaxbook.log" | tail -1 || true)
if [ -z "$summary" ] || [ ! -s "$work/openings.tmp" ]; then
  echo "rescore_book.sh: minmaxbook wrote no book; its output:" >&2
  tail -5 "$work/minmaxbook.log" >&2
  exit 1
fi
cp "$work/openings.tmp" "$root/book/openings.bin"
echo "book/openings.bin: $summary, $(stat -c %s "$root/book/openings.bin") bytes, $((SECONDS - started)) s"
