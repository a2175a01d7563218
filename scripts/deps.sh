#!/usr/bin/env bash
# Installs the Debian packages that building and running sortena need, and with --tests those its
# test suite needs besides, when any is missing.
# As root it runs apt-get; otherwise it prints the exact command and stops.
#   deps.sh [--tests]
set -euo pipefail

# Building the program and its package, and what it needs at run time.
PACKAGES=(
  build-essential cmake ninja-build pkg-config dpkg-dev file
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
  # lupdate and lrelease for the English translation, and their CMake package
  qt6-l10n-tools qt6-tools-dev
  libsimpleini-dev libcli11-dev libxxhash-dev nlohmann-json3-dev libtag1-dev libexiv2-dev
  # the Exif and XMP blocks of HEIC and AVIF photos, which Exiv2 parses
  libheif-dev
  # names in ASCII for devices (ICU), the read-back's hash
  libicu-dev libxxhash-dev
  fonts-noto-cjk
  # conversions for a device (ffmpeg), the readers of WebP and TIFF pictures for fitting them
  ffmpeg qt6-image-formats-plugins
)
# The test suite and the benchmarks.
TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  # the list reader's fuzz target: clang with libFuzzer and the sanitizers' runtimes
  clang libclang-rt-14-dev
  # the package's checks: Debian's lint, the desktop entry, the software centre's metadata, the
  # MIME database, man; the shells whose completions are driven
  desktop-file-utils lintian appstream shared-mime-info man-db zsh fish
  # ImageMagick, the benchmarks' measure for fitting pictures
  imagemagick
  # file systems the media tests make and mount, the FUSE ones and mtools to read a FAT image
  e2fsprogs xfsprogs btrfs-progs dosfstools exfatprogs fusefat exfat-fuse ntfs-3g fuse3 libfuse2 mtools
)
case "${1:-}" in
  --tests) PACKAGES+=("${TEST_PACKAGES[@]}") ;;
  "") ;;
  *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

cmd="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "sortena needs these Debian packages: ${missing[*]}" >&2
  echo "Install them as root, then run this again:" >&2
  echo "  sudo apt-get update && sudo $cmd" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
