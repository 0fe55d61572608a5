#!/usr/bin/env bash
# Builds everything (the benchmarks too, so that they keep building) and runs every test.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
quendrix_install "${quendrix_packages[@]}"
quendrix_configure
quendrix_build
cd "$QUENDRIX_BUILD"
ctest --output-on-failure --timeout 600
bash "$QUENDRIX_ROOT/scripts/windows.sh"  # the Windows build, its tests under Wine
