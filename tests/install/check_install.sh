#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks that every file lands where a Linux desktop
# looks for it, and that nothing else is installed.
#   check_install.sh BUILD_DIR SOURCE_DIR BINDIR DATADIR DOCDIR MANDIR EXTRASDIR
set -euo pipefail
build=$1 src=$2 bindir=$3 datadir=$4 docdir=$5 mandir=$6 extrasdir=$7

prefix=$(mktemp -d "${TMPDIR:-/tmp}/sortena-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >/dev/null

# The executable.
exe="$prefix/$bindir/sortena"
[ -x "$exe" ] || fail "no executable at $bindir/sortena"
[ -x "$prefix/$bindir/sortena-copy" ] || fail "no command-line runner at $bindir/sortena-copy"

# sortena-copy's module: a plain file, not a program, which the installed runner finds from its
# own folder for the English face and the natural order.
module="$prefix/$extrasdir/sortena-extras.so"
[ "$(stat -c %a "$module" 2>/dev/null)" = 644 ] || fail "$extrasdir/sortena-extras.so missing or not mode 0644"
LC_ALL=en_US.UTF-8 "$prefix/$bindir/sortena-copy" --help | grep -q '^Usage' ||
  fail "the installed sortena-copy does not speak English: its module is not found"
touch "$prefix/b10" "$prefix/b2"
(cd "$prefix" && "$prefix/$bindir/sortena-copy" --quiet --make-list "$prefix/sorted.lst" --sort natural b10 b2) ||
  fail "the installed sortena-copy does not sort in natural order"
rm -f "$prefix/b10" "$prefix/b2" "$prefix/sorted.lst"

# The help pages, as the sources have them with the version put in, with nothing fetched from
# elsewhere.
version=$(sed -n 's/^#define SORTENA_VERSION "\(.*\)"$/\1/p' "$build/generated/core/Version.h")
[ -n "$version" ] || fail "no version in the configured header"
for page in Readme.htm help.htm Readme.en.htm help.en.htm; do
  # The program opens them from its data folder, which a system without /usr/share/doc keeps.
  file="$prefix/$datadir/sortena/$page"
  if [ -L "$file" ] || ! cmp -s <(sed "s/@PROJECT_VERSION@/$version/g" "$src/resources/$page") "$file"; then
    fail "$datadir/sortena/$page missing, a link, or not the source's"
    continue
  fi
  grep -q "version $version" "$file" || fail "$page does not say its version"
  grep -q '<meta charset="utf-8">' "$file" || fail "$page declares no UTF-8"
  if grep -Eiq '<(link|script|img|iframe)[ >]|src=|url\(|https?://' "$file"; then
    fail "$page loads something from outside"
  fi
done
# The documentation folder links to the read-me pages.
for page in Readme.htm Readme.en.htm; do
  [ "$(readlink -f "$prefix/$docdir/$page")" = "$(readlink -f "$prefix/$datadir/sortena/$page")" ] ||
    fail "$docdir/$page does not lead to $datadir/sortena/$page"
done

# The desktop entry: valid, naming the installed executable and icon, its id the software
# centre's.
desktop="$prefix/$datadir/applications/io.github.sortena.sortena.desktop"
if [ -f "$desktop" ]; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate rejects sortena.desktop"
  exec_cmd=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  [ -x "$prefix/$bindir/$exec_cmd" ] || fail "Exec=$exec_cmd is not the installed executable"
  grep -qx 'Exec=sortena %f' "$desktop" || fail "the entry does not hand the program the file it opens"
  grep -qx 'MimeType=application/x-sortena-list;' "$desktop" || fail "the entry takes no list files"
  grep -q '^Keywords=.*sortena;' "$desktop" || fail "the entry's keywords lack sortena"
  grep -qx 'Name=ソルテナ' "$desktop" || fail "the entry's name is not ソルテナ"
  grep -qx 'Name\[en\]=Sortena' "$desktop" || fail "the entry has no English name"
  grep -qx 'Icon=sortena' "$desktop" || fail "the entry names another icon"
  grep -q '^Comment=[A-Za-z]' "$desktop" || fail "the entry has no English comment"
else
  fail "no $datadir/applications/io.github.sortena.sortena.desktop"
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

# The licence, in Debian's machine-readable form, with the licence's own text.
copyright="$prefix/$docdir/copyright"
head -1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "$docdir/copyright is not in the DEP-5 format"
grep -q 'Permission is hereby granted, free of charge' "$copyright" || fail "$docdir/copyright lacks the licence text"

# The changelog, compressed as Debian keeps it, its first entry of this version.
zcat "$prefix/$docdir/changelog.gz" | head -1 | grep -q "^sortena ($version) " ||
  fail "$docdir/changelog.gz does not start with version $version"

# The manual pages, English and Japanese, formatting without a warning.
for page in man1/sortena.1.gz man1/sortena-copy.1.gz ja/man1/sortena.1.gz ja/man1/sortena-copy.1.gz; do
  file="$prefix/$mandir/$page"
  if [ ! -f "$file" ]; then
    fail "no manual page $mandir/$page"
    continue
  fi
  # Debian 12's groff cannot break Japanese text between characters, so such a line runs long;
  # that is all these two warnings say. Any other warning fails.
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$file" 2>&1 >/dev/null |
    grep -v "can't break line\|cannot adjust line" || true)
  [ -z "$warnings" ] || fail "$page: $warnings"
  zcat "$file" | grep -q "sortena $version" || fail "$page does not give the version"
done

# The list file type: valid to the MIME database, which then knows *.lst.
mime="$prefix/$datadir/mime"
if update-mime-database "$mime" 2>"$prefix/mime.err"; then
  grep -q '^20:application/x-sortena-list:\*\.lst$' "$mime/globs2" || fail "the MIME database does not know *.lst"
else
  fail "update-mime-database rejects sortena.xml: $(cat "$prefix/mime.err")"
fi
rm -f "$prefix/mime.err"
find "$mime" -mindepth 1 -maxdepth 1 ! -name packages -exec rm -rf {} +

# The software centre's entry, launching the desktop entry of its own id.
metainfo="$prefix/$datadir/metainfo/io.github.sortena.sortena.metainfo.xml"
appstreamcli validate --no-net "$metainfo" >/dev/null || fail "appstreamcli rejects the metainfo"
id=$(sed -n 's|.*<id>\(.*\)</id>.*|\1|p' "$metainfo")
launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
[ "$launchable" = "$id.desktop" ] && [ -f "$prefix/$datadir/applications/$launchable" ] ||
  fail "the metainfo's id $id launches '$launchable', not the installed desktop entry $id.desktop"

# The completions, each where its shell looks (tests/cli drives them).
for completion in bash-completion/completions/sortena-copy zsh/vendor-completions/_sortena-copy \
    fish/vendor_completions.d/sortena-copy.fish; do
  [ -f "$prefix/$datadir/$completion" ] || fail "no completion at $datadir/$completion"
done

# Nothing else.
expected=$(printf '%s\n' "$bindir/sortena" "$bindir/sortena-copy" "$extrasdir/sortena-extras.so" "$extrasdir/sortena-ascii.so" "$datadir/sortena/Readme.htm" "$datadir/sortena/help.htm" \
  "$datadir/sortena/Readme.en.htm" "$datadir/sortena/help.en.htm" \
  "$datadir/sortena/devices/car-stereo.ini" "$datadir/sortena/devices/dfplayer.ini" \
  "$datadir/sortena/devices/photo-frame.ini" "$datadir/sortena/devices/phone.ini" "$docdir/Readme.en.htm" \
  "$docdir/Readme.htm" "$docdir/changelog.gz" \
  "$datadir/applications/io.github.sortena.sortena.desktop" "$docdir/copyright" \
  "$datadir/icons/hicolor/16x16/apps/sortena.png" "$datadir/icons/hicolor/32x32/apps/sortena.png" \
  "$datadir/icons/hicolor/48x48/apps/sortena.png" "$datadir/icons/hicolor/256x256/apps/sortena.png" \
  "$mandir/man1/sortena.1.gz" "$mandir/man1/sortena-copy.1.gz" "$mandir/ja/man1/sortena.1.gz" \
  "$mandir/ja/man1/sortena-copy.1.gz" "$datadir/mime/packages/sortena.xml" \
  "$datadir/metainfo/io.github.sortena.sortena.metainfo.xml" "$datadir/bash-completion/completions/sortena-copy" \
  "$datadir/zsh/vendor-completions/_sortena-copy" "$datadir/fish/vendor_completions.d/sortena-copy.fish" | sort)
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
