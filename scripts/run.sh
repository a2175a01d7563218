#!/usr/bin/env bash
# One command for a new user: installs what is missing, builds, and starts the window.
# Only the window, its help pages and its icons are built: no tests, benchmarks or fuzzers, and
# none of the packages only they need.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/deps.sh"
SORTENA_TARGETS="sortena" "$root/scripts/build.sh" -DSORTENA_BUILD_TESTS=OFF -DSORTENA_BUILD_BENCH=OFF -DSORTENA_BUILD_FUZZ=OFF
exec "${SORTENA_BUILD_DIR:-$root/build}/src/app/sortena" "$@"
