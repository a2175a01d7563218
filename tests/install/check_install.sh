#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks that every file lands where a Linux desktop
# looks for it, and that nothing else is installed.
#   check_install.sh BUILD_DIR SOURCE_DIR BINDIR DATADIR DOCDIR
set -euo pipefail
build=$1 src=$2 bindir=$3 datadir=$4 docdir=$5

prefix=$(mktemp -d "${TMPDIR:-/tmp}/sortena-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >/dev/null

# The executable.
exe="$prefix/$bindir/sortena"
[ -x "$exe" ] || fail "no executable at $bindir/sortena"
[ -x "$prefix/$bindir/sortena-copy" ] || fail "no command-line runner at $bindir/sortena-copy"

# The help pages, as the sources have them with the version put in, with nothing fetched from
# elsewhere.
version=$(sed -n 's/^#define SORTENA_VERSION "\(.*\)"$/\1/p' "$build/generated/core/Version.h")
[ -n "$version" ] || fail "no version in the configured header"
for page in Readme.htm help.htm; do
  file="$prefix/$datadir/sortena/$page"
  if ! cmp -s <(sed "s/@PROJECT_VERSION@/$version/g" "$src/resources/$page") "$file"; then
    fail "$datadir/sortena/$page missing or not the source's"
    continue
  fi
  grep -q "version $version" "$file" || fail "$page does not say its version"
  grep -q '<meta charset="utf-8">' "$file" || fail "$page declares no UTF-8"
  if grep -Eiq '<(link|script|img|iframe)[ >]|src=|url\(|https?://' "$file"; then
    fail "$page loads something from outside"
  fi
done

# The desktop entry: valid, naming the installed executable and icon.
desktop="$prefix/$datadir/applications/sortena.desktop"
if [ -f "$desktop" ]; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate rejects sortena.desktop"
  exec_cmd=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  [ -x "$prefix/$bindir/$exec_cmd" ] || fail "Exec=$exec_cmd is not the installed executable"
  grep -qx 'Name=ソルテナ' "$desktop" || fail "the entry's name is not ソルテナ"
  grep -qx 'Icon=sortena' "$desktop" || fail "the entry names another icon"
  grep -q '^Comment=[A-Za-z]' "$desktop" || fail "the entry has no English comment"
else
  fail "no $datadir/applications/sortena.desktop"
fi

# The icons: a PNG of the right size in each hicolor folder.
png_size() {  # prints WIDTHxHEIGHT from the PNG header
  local bytes
  bytes=$(od -An -tx1 -j16 -N8 "$1" | tr -d ' \n')
  printf '%dx%d' "0x${bytes:0:8}" "0x${bytes:8:8}"
}
for size in 16 32 48 256; do
  icon="$prefix/$datadir/icons/hicolor/${size}x${size}/apps/sortena.png"
  if [ ! -f "$icon" ]; then
    fail "no icon at hicolor/${size}x${size}/apps/sortena.png"
  elif [ "$(head -c8 "$icon" | od -An -tx1 | tr -d ' \n')" != 89504e470d0a1a0a ]; then
    fail "hicolor/${size}x${size}/apps/sortena.png is not a PNG"
  elif [ "$(png_size "$icon")" != "${size}x${size}" ]; then
    fail "hicolor/${size}x${size}/apps/sortena.png is $(png_size "$icon")"
  fi
done

# The licence.
cmp -s "$src/LICENSE" "$prefix/$docdir/copyright" || fail "no licence at $docdir/copyright"

# Nothing else.
expected=$(printf '%s\n' "$bindir/sortena" "$bindir/sortena-copy" "$datadir/sortena/Readme.htm" "$datadir/sortena/help.htm" \
  "$datadir/applications/sortena.desktop" "$docdir/copyright" \
  "$datadir/icons/hicolor/16x16/apps/sortena.png" "$datadir/icons/hicolor/32x32/apps/sortena.png" \
  "$datadir/icons/hicolor/48x48/apps/sortena.png" "$datadir/icons/hicolor/256x256/apps/sortena.png" | sort)
actual=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort)
if [ "$actual" != "$expected" ]; then
  fail "installed files differ from the expected set:"
  diff <(echo "$expected") <(echo "$actual") >&2 || true
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures install check(s) failed" >&2
  exit 1
fi
echo "install layout: all files in place"
