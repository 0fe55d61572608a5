#!/usr/bin/env bash
# Installs the Debian packages the build needs, where they are missing, then
# configures the build folder. Sourced by start.sh and test.sh.
# QUENDRIX_JOBS (else CMake's own CMAKE_BUILD_PARALLEL_LEVEL, else one per
# processor) is how many jobs a build and a test run take at once.
set -euo pipefail

QUENDRIX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
QUENDRIX_BUILD=${QUENDRIX_BUILD:-$QUENDRIX_ROOT/build}
quendrix_jobs=${QUENDRIX_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}
# A count that is no whole number from 1 on stops the script before it installs anything.
if ! [[ $quendrix_jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "QUENDRIX_JOBS (or CMAKE_BUILD_PARALLEL_LEVEL) is \"$quendrix_jobs\": give a number of jobs, such as 4" >&2
  return 2 2>/dev/null || exit 2
fi

# The programs and their manual pages.
quendrix_packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev libjpeg-dev libjpeg62-turbo-dev libpng-dev
  fonts-dejavu-core fonts-liberation fonts-spleen
  scdoc
)
# The tests' library, GoogleTest, and the benchmarks', Google Benchmark.
quendrix_test_libraries=(libgtest-dev)
quendrix_bench_libraries=(libbenchmark-dev)
# The Debian package built the Debian way: debhelper, and strip-nondeterminism
# for the zips too.
quendrix_debian_tools=(
  dpkg-dev debhelper strip-nondeterminism file
)
# The Windows cross builds (the 64-bit and the 32-bit compilers; g++ and
# libpng build the icon tool, which runs on this machine).
quendrix_windows_tools=(
  cmake make mingw-w64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest g++ libjpeg62-turbo-dev
  libpng-dev
)
# The packages' checks: Debian's package, hardening and metadata checkers,
# the manual page viewer, the completion library and a terminal for it
# (python3's pty), librsvg to draw the scalable icon.
quendrix_package_tools=(
  "${quendrix_debian_tools[@]}" lintian devscripts desktop-file-utils appstream man-db unzip icoutils
  bash-completion python3 librsvg2-bin
)

# The tests' own tools: ext4 for the power cut test, strace to hold a run at
# a system call, an X display with a window manager and its tools for the
# window's run as a player meets it, and for the window's walk by a screen
# reader a session bus, the accessibility bus, pyatspi and a key presser.
quendrix_test_tools=(e2fsprogs strace xvfb openbox x11-utils dbus-daemon dbus-bin at-spi2-core python3-pyatspi xdotool)
# The fuzz targets' compiler and its libFuzzer (libclang_rt.fuzzer), for
# scripts/fuzz.sh; the corpora replay with g++.
quendrix_fuzz_tools=(clang-14 libclang-rt-14-dev)

# Whether every package named is installed.
quendrix_installed() {
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || return 1
  done
}

quendrix_install() {
  local missing=() pkg
  for pkg in "$@"; do
    quendrix_installed "$pkg" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Installing: ${missing[*]}"
  # Another install may hold the package lock for a while: wait for it.
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -q \
    --no-install-recommends "${missing[@]}"
}

# The tests and the benchmarks are configured where their libraries are
# installed (test.sh installs them, start.sh does not); the options given
# come after, so that they win.
quendrix_configure() {
  local tests=OFF bench=OFF
  quendrix_installed "${quendrix_test_libraries[@]}" && tests=ON
  quendrix_installed "${quendrix_bench_libraries[@]}" && bench=ON
  cmake -S "$QUENDRIX_ROOT" -B "$QUENDRIX_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUENDRIX_TESTS=$tests -DQUENDRIX_BENCH=$bench "$@" >/dev/null
}

quendrix_build() {
  cmake --build "$QUENDRIX_BUILD" --parallel "$quendrix_jobs" "$@"
}
