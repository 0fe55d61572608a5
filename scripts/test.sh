#!/usr/bin/env bash
# Builds everything (the benchmarks too, so that they keep building) and runs
# every test, the checks of the Debian package and the Windows zip among them,
# and last the packages' reproducibility.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
quendrix_install "${quendrix_packages[@]}" "${quendrix_test_libraries[@]}" "${quendrix_bench_libraries[@]}" \
  "${quendrix_package_tools[@]}" "${quendrix_test_tools[@]}"
quendrix_configure -DQUENDRIX_TESTS=ON -DQUENDRIX_BENCH=ON
quendrix_build
cd "$QUENDRIX_BUILD"
# The tests make their own temporary folders and run side by side; the few
# that must run alone say so in their CMakeLists.txt (RUN_SERIAL).
ctest --output-on-failure --timeout 600 --parallel "$quendrix_jobs"
# ctest lists package_deb_install as skipped: the real install of the package
# changes the machine, so it runs only where QUENDRIX_INSTALL_DEB=1 asks for it.
[ "${QUENDRIX_INSTALL_DEB:-}" = 1 ] || echo "The Debian package was checked unpacked, not installed for real${CI:+ (CI=true)}."
bash "$QUENDRIX_ROOT/tests/packaging/StartHeadless.sh"  # the README's start.sh, without a display
# The Windows build first: the package builds below take its mingw libjpeg.
bash "$QUENDRIX_ROOT/scripts/windows.sh" --no-test
# The packages as package.sh makes them, twice in two folders: the same bytes,
# and the dpkg-buildpackage package checked as the CPack one was. They build
# in folders of their own while the Windows tests run under Wine, which leave
# most of the processors idle (their window tests run one at a time); at a
# lower priority, so that the window tests' waits keep their pace.
packages_log=$(mktemp)
nice -n 10 bash "$QUENDRIX_ROOT/tests/packaging/Reproducible.sh" "$QUENDRIX_BUILD" >"$packages_log" 2>&1 &
packages=$!
trap 'kill "$packages" 2>/dev/null || true; rm -f "$packages_log"' EXIT
windows=0
bash "$QUENDRIX_ROOT/scripts/windows.sh" || windows=$?  # the Windows tests under Wine (the build is done)
reproducible=0
wait "$packages" || reproducible=$?
echo "--- the packages' reproducibility (built beside the Wine tests):"
cat "$packages_log"
[ "$windows" -eq 0 ] || { echo "test.sh: the Windows tests under Wine failed ($windows)" >&2; exit "$windows"; }
[ "$reproducible" -eq 0 ] || { echo "test.sh: the packages' reproducibility check failed ($reproducible)" >&2; exit "$reproducible"; }
