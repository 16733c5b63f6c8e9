#!/usr/bin/env bash
# Builds Varno and runs every test: the release build (with Syzygy
# tablebase support), the same without tablebase support, then the unit and
# end-to-end tests again under AddressSanitizer + UndefinedBehaviorSanitizer,
# then the threaded tests (front end, end-to-end and search) under
# ThreadSanitizer, then each libFuzzer target (built with clang) for about a
# minute from its committed seed corpus.  Every build treats warnings as
# errors.  Any failure, sanitizer report or fuzzer crash fails the run, and
# so does a missing tool or GoogleTest: the run never passes without running
# the tests.  (.ci/run installs what is missing on Debian, then runs this.)
#
# Environment: VARNO_JOBS (parallel jobs, default nproc), VARNO_FUZZ_SECONDS
# (time per fuzz target, default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${VARNO_JOBS:-$(nproc)}
fuzz_seconds=${VARNO_FUZZ_SECONDS:-60}
started=$SECONDS

# What the run needs besides GoogleTest, which the configure step requires.
missing=()
command -v cmake >/dev/null || missing+=(cmake)
command -v c++ >/dev/null || missing+=(g++)
if ! command -v clang++ >/dev/null; then
  missing+=(clang)
elif [ ! -f "$(clang++ -print-file-name=libclang_rt.fuzzer-x86_64.a)" ]; then
  missing+=("libclang-rt-$(clang++ -dumpversion | cut -d. -f1)-dev (libFuzzer's runtime)")
fi
[ -f /usr/include/tbprobe.h ] || missing+=("libfathom-dev (Syzygy tablebases)")
if [ ${#missing[@]} -gt 0 ]; then
  echo "run-tests.sh: missing: ${missing[*]}" >&2
  echo "Install them and libgtest-dev, or run 'bash .ci/run' (as root, on Debian), which" \
       "installs what is missing and then runs this script." >&2
  exit 1
fi

# The tests are required (configure fails without GoogleTest), and a ctest
# run that finds no test fails.
build() {  # dir, extra cmake arguments...
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DVARNO_WERROR=ON -DVARNO_BUILD_TESTS=ON \
    -DVARNO_TABLEBASES=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

step() {
  echo "== $1 (at $((SECONDS - started)) s)"
}

step "release build and tests"
build build
ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs"

# The engine without its one optional library: it builds, offers no
# tablebase option and answers everything else as with it.
step "release build and tests without tablebase support"
build build-notables -DVARNO_TABLEBASES=OFF
ctest --test-dir build-notables --output-on-failure --no-tests=error -j "$jobs"

step "AddressSanitizer + UndefinedBehaviorSanitizer"
build build-asan -DVARNO_SANITIZE=address,undefined -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNO_CHECK_POSITION=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure --no-tests=error -j "$jobs"

# The front end's and the end-to-end tests run the search thread, some of
# them with four search threads; the search's own tests stop a search from
# another thread and search with helper threads.
step "ThreadSanitizer (front end, end-to-end and search tests)"
build build-tsan -DVARNO_SANITIZE=thread -DCMAKE_BUILD_TYPE=RelWithDebInfo
TSAN_OPTIONS=halt_on_error=1 \
  ctest --test-dir build-tsan --output-on-failure --no-tests=error -j "$jobs" -L 'front|e2e|search'

step "libFuzzer targets, ${fuzz_seconds} s each"
CC=clang CXX=clang++ build build-fuzz -DVARNO_FUZZ=ON -DVARNO_BUILD_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo

# Each target runs in a scratch directory of its own (the engine writes
# files there); new inputs go to a work corpus, the committed seeds are only
# read.  A crash, leak, sanitizer report, time-out or failed check leaves a
# crash-*/leak-*/timeout-* file there and a non-zero status.
fuzz_one() {  # target name
  local name=$1 work=build-fuzz/fuzzwork/$1 status=0
  rm -rf "$work" && mkdir -p "$work/corpus"
  (cd "$work" && UBSAN_OPTIONS=print_stacktrace=1 "../../fuzz_$name" corpus \
     "../../../tests/fuzz/corpus/$name" -max_total_time="$fuzz_seconds" -timeout=10 \
     -rss_limit_mb=2048 -print_final_stats=1 >log 2>&1) || status=$?
  echo "$status" >"$work/status"
}

names=()
for src in tests/fuzz/*.cpp; do
  names+=("$(basename "$src" .cpp)")
done
for name in "${names[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
  fuzz_one "$name" &
done
wait

failed=()
for name in "${names[@]}"; do
  work=build-fuzz/fuzzwork/$name
  if [ "$(cat "$work/status")" = 0 ]; then
    runs=$(awk '/^stat::number_of_executed_units/ {print $2}' "$work/log")
    echo "fuzz_$name: $runs runs, no crash"
  else
    failed+=("$name")
    echo "fuzz_$name FAILED (status $(cat "$work/status")):"
    grep -E -A30 'ERROR|runtime error|check failed' "$work/log" | head -60 || tail -40 "$work/log"
    grep -m1 '^Base64:' "$work/log" || true   # the input, to reproduce it
  fi
done

step "done"
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets that failed: ${failed[*]}"
  exit 1
fi
