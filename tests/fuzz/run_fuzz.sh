#!/bin/sh
# Builds the libFuzzer target in its own clang tree and runs it for a bounded
# time; a crash or a broken invariant fails the run and leaves the input in
# the artifact directory.
#
# Usage: tests/fuzz/run_fuzz.sh [SECONDS]    (default 60, per target)
# Environment: TESSIVAR_FUZZ_BUILD, the build directory (default build-fuzz).
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-60}
build=${TESSIVAR_FUZZ_BUILD:-$root/build-fuzz}
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSIVAR_FUZZ=ON -DTESSIVAR_TESTS=OFF -DTESSIVAR_BENCH=OFF -DTESSIVAR_WERROR=$werror
cmake --build "$build" --target fuzz_bytes
mkdir -p "$build/fuzz-artifacts"

# run TARGET SEEDS [OPTIONS...]: new inputs go to a scratch corpus so the
# committed seeds stay as they are.
run() {
  target=$1 seeds=$2
  shift 2
  scratch=$(mktemp -d)
  status=0
  "$build/$target" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/fuzz-artifacts/$target-" -print_final_stats=1 \
    "$@" "$scratch" "$seeds" || status=$?
  rm -rf "$scratch"
  return $status
}

run fuzz_bytes "$root/tests/fuzz/corpus-bytes" -max_len=65536
