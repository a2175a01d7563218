#!/bin/sh
# Makes a long list file for measuring sortena-copy's memory (/usr/bin/time -v) on millions of
# entries, with files for the first of them, so that a real run copies some and finds the rest
# missing (each of those still gets its result, as a copy does).
#
#   bench/make-big-list.sh ROOT ENTRIES [REAL_FILES] [PER_FOLDER]
#
# Writes ROOT/big.lst: ENTRIES entries in folders ROOT/src/dNNNNNN/ of PER_FOLDER (default 160)
# entries each, names of about 30 bytes, the output folder ROOT/out (made empty) and 7 digits.
# The first REAL_FILES (default 0) sources are made as 1 KiB files; the others do not exist.
# Then, for example:
#   /usr/bin/time -v sortena-copy --dry-run --json ROOT/big.lst >/dev/null
#   /usr/bin/time -v sortena-copy --quiet --json ROOT/big.lst >/dev/null 2>&1
set -eu
root=$1
entries=$2
real=${3:-0}
per=${4:-160}
mkdir -p "$root/src"
rm -rf "$root/out"
mkdir -p "$root/out"

awk -v root="$root" -v n="$entries" -v per="$per" 'BEGIN {
    printf "%s/out\r\n\r\n_\r\n7\r\n1\r\n1\r\n", root
    for (i = 0; i < n; i++)
        printf "AA,track%07d-some-title.mp3,%s/src/d%06d/\r\n", i, root, int(i / per)
}' >"$root/big.lst"

if [ "$real" -gt 0 ]; then
    # printf and the redirection are the shell's own: no process per file.
    awk -v root="$root" -v n="$real" -v per="$per" 'BEGIN {
        for (i = 0; i < n; i++)
            printf "%s/src/d%06d/track%07d-some-title.mp3\n", root, int(i / per), i
    }' >"$root/real.txt"
    sed 's|/[^/]*$||' "$root/real.txt" | uniq | xargs mkdir -p
    xargs -d '\n' sh -c 'block=$(printf "%01024d" 0); for p; do printf "%s" "$block" >"$p"; done' sh <"$root/real.txt"
    rm "$root/real.txt"
fi
