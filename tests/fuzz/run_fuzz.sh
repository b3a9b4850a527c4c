#!/bin/sh
# Builds the request fuzzer in its own clang tree and runs it for a bounded
# time; a crash or a broken invariant fails the run and leaves the input in
# the artifact directory.
#
# Usage: tests/fuzz/run_fuzz.sh [SECONDS]    (default 60)
# Environment: TESSIVAR_FUZZ_BUILD, the build directory (default build-fuzz).
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-60}
build=${TESSIVAR_FUZZ_BUILD:-$root/build-fuzz}

cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSIVAR_FUZZ=ON -DTESSIVAR_TESTS=OFF -DTESSIVAR_BENCH=OFF
cmake --build "$build" --target fuzz_requests

# New inputs go to a scratch corpus so the committed seeds stay as they are.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT INT TERM
mkdir -p "$build/fuzz-artifacts"

"$build/fuzz_requests" \
  -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
  -dict="$root/tests/fuzz/requests.dict" \
  -artifact_prefix="$build/fuzz-artifacts/" -print_final_stats=1 \
  "$scratch" "$root/tests/fuzz/corpus"
