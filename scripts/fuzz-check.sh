#!/usr/bin/env bash
# Builds the list file reader's fuzz target as the README says (clang, libFuzzer) and runs it over
# its seeds and the inputs it once failed on, then for a few seconds of fresh inputs.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${SORTENA_FUZZ_BUILD_DIR:-$root/build-fuzz}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DSORTENA_BUILD_FUZZ=ON \
      -DSORTENA_BUILD_TESTS=OFF -DSORTENA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target ListFileFuzz --parallel "$(nproc)"
corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
"$build/fuzz/ListFileFuzz" -runs=0 "$root/fuzz/seeds" "$root/fuzz/regressions"
"$build/fuzz/ListFileFuzz" -max_total_time=10 -dict="$root/fuzz/listfile.dict" "$corpus" "$root/fuzz/seeds"
