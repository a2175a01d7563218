#!/usr/bin/env bash
# One command for a new user: installs what is missing, builds, and starts the window.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
exec "${SORTENA_BUILD_DIR:-$root/build}/src/app/sortena" "$@"
