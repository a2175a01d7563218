#!/usr/bin/env bash
# The program's own arguments: --help and --version answer on standard output and exit without a
# window (no display is set here), and a wrong argument is refused with exit status 2.
#   check_arguments.sh SORTENA_EXE VERSION
set -uo pipefail
exe=$1 version=$2
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$exe" "$@"; }

out=$(run --version 2>&1); code=$?
[ "$code" -eq 0 ] && [ "$out" = "sortena $version" ] || fail "--version gave $code: $out"
out=$(run --help 2>&1); code=$?
[ "$code" -eq 0 ] && grep -q '^使い方: sortena \[FILE.lst\]' <<<"$out" || fail "--help gave $code: $out"
out=$(run --bogus 2>&1); code=$?
[ "$code" -eq 2 ] && grep -q '使えないオプションです: --bogus' <<<"$out" || fail "--bogus gave $code: $out"
out=$(run a.lst b.lst 2>&1); code=$?
[ "$code" -eq 2 ] && grep -q '一つだけ' <<<"$out" || fail "two lists gave $code: $out"

[ "$failures" -eq 0 ] || exit 1
echo "arguments: answered as expected"
