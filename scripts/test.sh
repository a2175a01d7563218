#!/usr/bin/env bash
# One command for a new user: installs what is missing, builds, and runs every test with ctest.
# The window tests run on Qt's offscreen platform, so no display is needed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/deps.sh" --tests
"$root/scripts/build.sh" -DSORTENA_BUILD_TESTS=ON -DSORTENA_BUILD_BENCH=ON
cd "${SORTENA_BUILD_DIR:-$root/build}"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
# The list reader's fuzz target must keep building with the compiler its README names.
"$root/scripts/fuzz-check.sh"
