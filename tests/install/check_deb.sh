#!/usr/bin/env bash
# Builds the Debian package with CPack into a temporary folder, twice, and checks that the two are
# the same bytes, then its control fields, its contents and its maintainer scripts.
#   check_deb.sh BUILD_DIR VERSION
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
# Reproducible: the second package, made a while later from the same build, is the same file.
# (SOURCE_DATE_EPOCH left to the build, which takes it from the last commit.)
for pass in first second; do
  mkdir "$out/$pass"
  env -u SOURCE_DATE_EPOCH cpack --config "$build/CPackConfig.cmake" -B "$out/$pass" >"$out/cpack.log" 2>&1 ||
    { cat "$out/cpack.log" >&2; exit 1; }
  [ "$pass" = second ] || sleep 1.1  # a time stamp from the clock would differ
done
deb="$out/first/sortena_${version}_${arch}.deb"
[ -f "$deb" ] || { fail "cpack made no $(basename "$deb")"; ls "$out/first" >&2; exit 1; }
cmp -s "$deb" "$out/second/$(basename "$deb")" ||
  fail "two packages from one build differ: $(cmp "$deb" "$out/second/$(basename "$deb")" 2>&1)"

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
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
for path in ./usr/bin/sortena ./usr/bin/sortena-copy ./usr/lib/$multiarch/sortena/sortena-extras.so \
    ./usr/lib/$multiarch/sortena/sortena-ascii.so \
    ./usr/share/sortena/Readme.htm ./usr/share/sortena/help.htm ./usr/share/sortena/Readme.en.htm ./usr/share/sortena/help.en.htm \
    ./usr/share/applications/io.github.sortena.sortena.desktop ./usr/share/doc/sortena/copyright ./usr/share/doc/sortena/changelog.gz \
    ./usr/share/man/man1/sortena.1.gz ./usr/share/man/man1/sortena-copy.1.gz \
    ./usr/share/bash-completion/completions/sortena-copy ./usr/share/zsh/vendor-completions/_sortena-copy \
    ./usr/share/fish/vendor_completions.d/sortena-copy.fish ./usr/share/mime/packages/sortena.xml \
    ./usr/share/metainfo/io.github.sortena.sortena.metainfo.xml \
    ./usr/share/icons/hicolor/16x16/apps/sortena.png ./usr/share/icons/hicolor/32x32/apps/sortena.png \
    ./usr/share/icons/hicolor/48x48/apps/sortena.png ./usr/share/icons/hicolor/256x256/apps/sortena.png; do
  grep -q " $path\$" <<<"$contents" || fail "the package lacks $path"
done
grep -Eq '^-rwxr-xr-x root/root .* \./usr/bin/sortena$' <<<"$contents" || fail "/usr/bin/sortena is not root's 0755"
grep -Eq "^-rw-r--r-- root/root .* \./usr/lib/$multiarch/sortena/sortena-extras\.so\$" <<<"$contents" ||
  fail "sortena-copy's module is not root's 0644"
if grep -q ' \./usr/local' <<<"$contents"; then
  fail "the package installs into /usr/local"
fi

# The pages the program opens are files of its own; the documentation folder only links to them.
for page in Readme.htm help.htm Readme.en.htm help.en.htm; do
  grep -Eq "^-rw-r--r-- root/root .* \./usr/share/sortena/$page\$" <<<"$contents" ||
    fail "/usr/share/sortena/$page is not a file of its own"
done
for page in Readme.htm Readme.en.htm; do
  grep -q " \./usr/share/doc/sortena/$page -> \.\./\.\./sortena/$page\$" <<<"$contents" ||
    fail "the documentation's $page does not lead to /usr/share/sortena"
done
if grep -q ' \./usr/share/doc/sortena/help' <<<"$contents"; then
  fail "the help pages are in the documentation folder, which minimal systems leave out"
fi

# No maintainer scripts and no configuration files: nothing for ldconfig to do, and nothing left
# after a removal (a package with a postrm stays in the "rc" state until it is purged).
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | sort | tr '\n' ' ')
[ "$control" = "control md5sums " ] || fail "the control archive holds more than control and md5sums: $control"
if [ "$(id -u)" -eq 0 ]; then
  # Installed into an empty dpkg database as minimal and container images install, without
  # /usr/share/doc: the pages the program opens are there all the same. Then removed: the package
  # is not known any more.
  root="$out/root"
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
  touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
  dpkg --root="$root" --force-depends --log=/dev/null --path-exclude='/usr/share/doc/*' -i "$deb" >"$out/dpkg.log" 2>&1 ||
    fail "dpkg -i: $(cat "$out/dpkg.log")"
  for page in Readme.htm help.htm Readme.en.htm help.en.htm; do
    [ -f "$root/usr/share/sortena/$page" ] && [ ! -L "$root/usr/share/sortena/$page" ] ||
      fail "without /usr/share/doc, /usr/share/sortena/$page is not there"
  done
  [ ! -e "$root/usr/share/doc/sortena/copyright" ] || fail "dpkg did not leave out /usr/share/doc"
  dpkg --root="$root" --log=/dev/null -r sortena >"$out/dpkg.log" 2>&1 || fail "dpkg -r: $(cat "$out/dpkg.log")"
  state=$(dpkg --root="$root" -s sortena 2>/dev/null | sed -n 's/^Status: //p' || true)
  [ -z "$state" ] || fail "after its removal the package stays as '$state'"
  left=$(cd "$root" && find usr -type f -o -type l 2>/dev/null || true)
  [ -z "$left" ] || fail "files left after the removal: $left"
fi

[ "$(dpkg-deb -f "$deb" Maintainer)" = "the sortena developers <maintainers@sortena.invalid>" ] || fail "maintainer"

# Debian's own checks: no error and no warning, and no tag overridden.
if dpkg-deb -c "$deb" | grep -q ' \./usr/share/lintian/overrides'; then
  fail "the package overrides lintian tags"
fi
if command -v lintian >/dev/null; then
  lintian_out=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges' || true)
  tags=$(grep -E '^[EW]: ' <<<"$lintian_out" || true)
  [ -z "$tags" ] || fail "lintian: $tags"
else
  fail "lintian is not installed (scripts/deps.sh installs it)"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures package check(s) failed" >&2
  exit 1
fi
echo "package $(basename "$deb"): control fields and contents as expected"
