#!/usr/bin/env bash
# Builds Varno with profile-guided optimisation in one build directory: an
# instrumented build of the search benchmark, a training run of it (the 33
# bench positions to depth 6, a few seconds), and the final build of
# everything from that profile.  Further arguments go to cmake, for
# example -DVARNO_NATIVE=ON -DVARNO_LTO=ON or -DVARNO_BUILD_TESTS=OFF.
#
#     tools/pgo-build.sh [build directory] [cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-pgo}
[ $# -gt 0 ] && shift
jobs=${JOBS:-$(nproc)}

cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DVARNO_PGO=generate "$@" >/dev/null
profile=$(sed -n 's/^VARNO_PGO_DIR:PATH=//p' "$dir/CMakeCache.txt")
rm -rf "$profile"
cmake --build "$dir" -j "$jobs" --target search_bench
echo "training: search_bench 6"
(cd "$dir" && ./search_bench 6 >/dev/null)
if command -v llvm-profdata >/dev/null && ls "$profile"/*.profraw >/dev/null 2>&1; then
  llvm-profdata merge -o "$profile/default.profdata" "$profile"/*.profraw   # clang's profile
fi
cmake -S . -B "$dir" -DVARNO_PGO=use >/dev/null
cmake --build "$dir" -j "$jobs"
