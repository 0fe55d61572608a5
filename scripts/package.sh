#!/usr/bin/env bash
# Builds the packages for players, in Release and nothing but what goes into
# them, into build-packages/ (QUENDRIX_PACKAGES sets another folder):
#   quendrix_<version>-<revision>_amd64.deb and its debugging symbols, made
#     by dpkg-buildpackage from debian/ in a copy of the source;
#   quendrix-<version>-win64.zip and -win32.zip, cross-built with mingw-w64;
#   SHA256SUMS of them all.
# The same commit gives the same bytes in any folder at any time: the times
# are the last commit's (SOURCE_DATE_EPOCH), the paths are mapped away.
# QUENDRIX_PACKAGE_ARCHS: the Windows architectures, "x86_64 i686" unless set.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
quendrix_install "${quendrix_packages[@]}" "${quendrix_debian_tools[@]}" "${quendrix_windows_tools[@]}"

out=${QUENDRIX_PACKAGES:-$QUENDRIX_ROOT/build-packages}
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$QUENDRIX_ROOT" log -1 --format=%ct 2>/dev/null ||
    dpkg-parsechangelog -l "$QUENDRIX_ROOT/debian/changelog" -STimestamp)
fi
export SOURCE_DATE_EPOCH
version=$(dpkg-parsechangelog -l "$QUENDRIX_ROOT/debian/changelog" -SVersion)
mkdir -p "$out"
rm -f "$out"/*.deb "$out"/*.zip "$out/SHA256SUMS"

# The Debian package: dpkg-buildpackage writes beside the source folder, so
# it builds a copy (without the build folders and git's) inside $out.
debian=$out/debian
rm -rf "$debian"
mkdir -p "$debian/quendrix-${version%-*}"
tar -C "$QUENDRIX_ROOT" --exclude='./build*' --exclude=./.git -cf - . |
  tar -C "$debian/quendrix-${version%-*}" -xf -
echo "Building the Debian package with dpkg-buildpackage"
(cd "$debian/quendrix-${version%-*}" && dpkg-buildpackage -us -uc -b -j"$quendrix_jobs" >"$debian/build.log" 2>&1) ||
  { tail -n 40 "$debian/build.log" >&2; echo "package.sh: dpkg-buildpackage failed; see $debian/build.log" >&2; exit 1; }
mv "$debian"/*.deb "$out/"

# The Windows zips: the programs, the demo maker and the texts, nothing else.
for arch in ${QUENDRIX_PACKAGE_ARCHS:-x86_64 i686}; do
  case $arch in
    x86_64) folder=$out/win64 ;;
    i686) folder=$out/win32 ;;
  esac
  toolchain=$QUENDRIX_ROOT/cmake/mingw-w64-$arch.cmake
  echo "Building the Windows zip for $arch"
  bash "$QUENDRIX_ROOT/scripts/libjpeg-mingw.sh" "$toolchain" "$QUENDRIX_ROOT/build-libjpeg/$arch"
  cmake -S "$QUENDRIX_ROOT" -B "$folder" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DJPEG_INCLUDE_DIR="$QUENDRIX_ROOT/build-libjpeg/$arch/include" \
    -DJPEG_LIBRARY="$QUENDRIX_ROOT/build-libjpeg/$arch/lib/libjpeg.a" \
    -DQUENDRIX_TESTS=OFF -DQUENDRIX_BENCH=OFF >/dev/null
  cmake --build "$folder" --parallel "$quendrix_jobs" >"$folder/build.log" 2>&1 ||
    { tail -n 40 "$folder/build.log" >&2; echo "package.sh: the $arch build failed" >&2; exit 1; }
  (cd "$folder" && cpack -G ZIP --config CPackConfig.cmake >/dev/null)
  mv "$folder"/packages/*.zip "$out/"
done

(cd "$out" && sha256sum -- *.deb *.zip >SHA256SUMS)
echo "Packages in $out:"
(cd "$out" && ls -1 -- *.deb *.zip SHA256SUMS)
