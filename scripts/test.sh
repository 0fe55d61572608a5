#!/usr/bin/env bash
# Builds everything (the benchmarks too, so that they keep building) and runs
# every test, the checks of the Debian package and the Windows zip among them,
# and last the packages' reproducibility.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
quendrix_install "${quendrix_packages[@]}" "${quendrix_package_tools[@]}" "${quendrix_test_tools[@]}"
quendrix_configure
quendrix_build
cd "$QUENDRIX_BUILD"
ctest --output-on-failure --timeout 600
# ctest lists package_deb_install as skipped: the real install of the package
# changes the machine, so it runs only where QUENDRIX_INSTALL_DEB=1 asks for it.
[ "${QUENDRIX_INSTALL_DEB:-}" = 1 ] || echo "The Debian package was checked unpacked, not installed for real${CI:+ (CI=true)}."
bash "$QUENDRIX_ROOT/tests/packaging/StartHeadless.sh"  # the README's start.sh, without a display
bash "$QUENDRIX_ROOT/scripts/windows.sh"  # the Windows build, its tests under Wine
# The packages as package.sh makes them, twice in two folders: the same bytes,
# and the dpkg-buildpackage package checked as the CPack one was.
bash "$QUENDRIX_ROOT/tests/packaging/Reproducible.sh" "$QUENDRIX_BUILD"
