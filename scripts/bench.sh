#!/usr/bin/env bash
# Builds the benchmarks with optimisation and runs them; prints each against
# its reference with the ratio of the medians.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
QUENDRIX_BUILD=${QUENDRIX_BENCH_BUILD:-$QUENDRIX_ROOT/build-bench}
quendrix_install "${quendrix_packages[@]}"
quendrix_configure -DCMAKE_BUILD_TYPE=Release -DQUENDRIX_TESTS=OFF
quendrix_build
"$QUENDRIX_BUILD/bench/cardata_bench" "$@"
