#!/usr/bin/env bash
# Builds both packages: the Debian package from build/ and the Windows zips
# from the cross builds build-win64/ and build-win32/, each in its packages/.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
quendrix_install "${quendrix_packages[@]}" dpkg-dev file
quendrix_configure
quendrix_build
(cd "$QUENDRIX_BUILD" && cpack -G DEB --config CPackConfig.cmake >/dev/null)
bash "$QUENDRIX_ROOT/scripts/windows.sh" --no-test
echo "Packages:"
ls -1 "$QUENDRIX_BUILD"/packages/*.deb "$QUENDRIX_ROOT"/build-win64/packages/*.zip \
  "$QUENDRIX_ROOT"/build-win32/packages/*.zip
