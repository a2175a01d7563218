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
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 fonts-noto-cjk; do
  grep -qxF "$lib" <<<"$depends_names" || fail "Depends lacks $lib: $depends"
done
grep -q qt6-translations-l10n <<<"$(dpkg-deb -f "$deb" Recommends)" || fail "Recommends lacks qt6-translations-l10n"

contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/sortena ./usr/bin/sortena-copy ./usr/share/sortena/Readme.htm ./usr/share/sortena/help.htm \
    ./usr/share/applications/sortena.desktop ./usr/share/doc/sortena/copyright \
    ./usr/share/icons/hicolor/16x16/apps/sortena.png ./usr/share/icons/hicolor/32x32/apps/sortena.png \
    ./usr/share/icons/hicolor/48x48/apps/sortena.png ./usr/share/icons/hicolor/256x256/apps/sortena.png; do
  grep -q " $path\$" <<<"$contents" || fail "the package lacks $path"
done
grep -Eq '^-rwxr-xr-x root/root .* \./usr/bin/sortena$' <<<"$contents" || fail "/usr/bin/sortena is not root's 0755"
if grep -q ' \./usr/local' <<<"$contents"; then
  fail "the package installs into /usr/local"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures package check(s) failed" >&2
  exit 1
fi
echo "package $(basename "$deb"): control fields and contents as expected"
