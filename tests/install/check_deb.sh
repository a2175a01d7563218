#!/usr/bin/env bash
# Builds the Debian package with CPack into a temporary folder and checks its control fields and
# its contents.   check_deb.sh BUILD_DIR VERSION
# Exits 77 (skipped) where the dpkg tools that make a package are missing.
set -euo pipefail
build=$1 version=$2

for tool in dpkg-deb dpkg-shlibdeps dpkg; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (Debian's dpkg-dev provides it)"
    exit 77
  fi
done

out=$(mktemp -d "${TMPDIR:-/tmp}/sortena-deb.XXXXXX")
trap 'rm -rf "$out"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

arch=$(dpkg --print-architecture)
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log" >&2; exit 1; }
deb="$out/sortena_${version}_${arch}.deb"
[ -f "$deb" ] || { fail "cpack made no $(basename "$deb")"; ls "$out" >&2; exit 1; }

[ "$(dpkg-deb -f "$deb" Package)" = sortena ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "architecture"
depends=$(dpkg-deb -f "$deb" Depends)
depends_names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*//; s/[[:space:]]//g')
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libtag1v5 libexiv2-27 libheif1 fonts-noto-cjk; do
  grep -qxF "$lib" <<<"$depends_names" || fail "Depends lacks $lib: $depends"
done
grep -q qt6-translations-l10n <<<"$(dpkg-deb -f "$deb" Recommends)" || fail "Recommends lacks qt6-translations-l10n"

contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/sortena ./usr/bin/sortena-copy ./usr/lib/sortena/sortena-extras.so ./usr/share/doc/sortena/Readme.htm ./usr/share/doc/sortena/help.htm \
    ./usr/share/doc/sortena/Readme.en.htm ./usr/share/doc/sortena/help.en.htm \
    ./usr/share/applications/sortena.desktop ./usr/share/doc/sortena/copyright ./usr/share/doc/sortena/changelog.gz \
    ./usr/share/man/man1/sortena.1.gz ./usr/share/man/man1/sortena-copy.1.gz \
    ./usr/share/bash-completion/completions/sortena-copy ./usr/share/mime/packages/sortena.xml \
    ./usr/share/metainfo/io.github.sortena.sortena.metainfo.xml \
    ./usr/share/icons/hicolor/16x16/apps/sortena.png ./usr/share/icons/hicolor/32x32/apps/sortena.png \
    ./usr/share/icons/hicolor/48x48/apps/sortena.png ./usr/share/icons/hicolor/256x256/apps/sortena.png; do
  grep -q " $path\$" <<<"$contents" || fail "the package lacks $path"
done
grep -Eq '^-rwxr-xr-x root/root .* \./usr/bin/sortena$' <<<"$contents" || fail "/usr/bin/sortena is not root's 0755"
grep -Eq '^-rw-r--r-- root/root .* \./usr/lib/sortena/sortena-extras\.so$' <<<"$contents" ||
  fail "sortena-copy's module is not root's 0644"
if grep -q ' \./usr/local' <<<"$contents"; then
  fail "the package installs into /usr/local"
fi

for page in help.htm help.en.htm; do
  grep -q " \./usr/share/sortena/$page -> \.\./doc/sortena/$page\$" <<<"$contents" ||
    fail "the program's $page does not lead to the documentation folder"
done
[ "$(dpkg-deb -f "$deb" Maintainer)" = "the sortena developers <maintainers@sortena.invalid>" ] || fail "maintainer"

# Debian's own checks: no error and no warning. Every tag let through stands here, with why:
#   maintscript-calls-ldconfig  CPack calls ldconfig for any shared object under /usr/lib; ours is
#                               sortena-copy's private module in /usr/lib/sortena, which ldconfig
#                               never reads, so the call does nothing (resources/debian/lintian-overrides)
overrides=(maintscript-calls-ldconfig)
# The package's own overrides file must let through exactly these.
shipped=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/lintian/overrides/sortena 2>/dev/null | grep -Ev '^(#|$)' | sort || true)
[ "$shipped" = "$(printf '%s\n' "${overrides[@]}" | sort)" ] ||
  fail "the package overrides other lintian tags than this test lists: ${shipped:-none}"
if command -v lintian >/dev/null; then
  lintian_out=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges' || true)
  tags=$(grep -E '^[EW]: ' <<<"$lintian_out" || true)
  for tag in "${overrides[@]}"; do
    tags=$(grep -v " $tag" <<<"$tags" || true)
  done
  [ -z "$tags" ] || fail "lintian: $tags"
else
  fail "lintian is not installed (scripts/deps.sh installs it)"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures package check(s) failed" >&2
  exit 1
fi
echo "package $(basename "$deb"): control fields and contents as expected"
