#!/usr/bin/env bash
# Builds libjpeg for the Windows programs: Debian ships no mingw-w64 build of
# it, so its source package libjpeg-turbo is fetched from the same archive as
# the machine's own packages (through a source list of our own, leaving the
# system's apt set-up alone) and its static library built with each
# toolchain, without the SIMD parts, which need nasm and give the same pixels.
#   scripts/libjpeg-mingw.sh TOOLCHAIN-FILE PREFIX
# Leaves PREFIX/include and PREFIX/lib/libjpeg.a; does nothing when they are there.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
toolchain=$1
prefix=$2
[ -f "$prefix/lib/libjpeg.a" ] && [ -f "$prefix/include/jpeglib.h" ] && exit 0

work=$root/build-libjpeg
mkdir -p "$work/apt/lists/partial" "$work/source"
if ! ls -d "$work"/source/libjpeg-turbo-*/ >/dev/null 2>&1; then
  # The archive the machine's own bookworm packages come from.
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
    >"$work/apt/sources.list"
  apt_own=(-o Dir::Etc::SourceList="$work/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o Dir::State::Lists="$work/apt/lists" -o APT::Sandbox::User="$(id -un)")
  apt-get "${apt_own[@]}" update -q >/dev/null
  (cd "$work/source" && apt-get "${apt_own[@]}" source -q libjpeg-turbo >/dev/null)
fi
source_dir=$(ls -d "$work"/source/libjpeg-turbo-*/ | head -n 1)

build=$work/build-$(basename "$toolchain" .cmake)
cmake -S "$source_dir" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DWITH_SIMD=OFF -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF -DCMAKE_POLICY_DEFAULT_CMP0091=NEW >/dev/null
cmake --build "$build" --target jpeg-static --parallel "$(nproc)" >/dev/null
mkdir -p "$prefix/include" "$prefix/lib"
cp "$build/libjpeg.a" "$prefix/lib/libjpeg.a"
cp "$build/jconfig.h" "$source_dir/jpeglib.h" "$source_dir/jmorecfg.h" "$source_dir/jerror.h" "$prefix/include/"
