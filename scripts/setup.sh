#!/usr/bin/env bash
# Installs the Debian packages the build needs, where they are missing, then
# configures the build folder. Sourced by start.sh and test.sh.
set -euo pipefail

QUENDRIX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
QUENDRIX_BUILD=${QUENDRIX_BUILD:-$QUENDRIX_ROOT/build}

quendrix_packages=(
  cmake g++ make pkg-config
  libgtest-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev libjpeg62-turbo-dev
  fonts-dejavu-core fonts-liberation fonts-spleen
  scdoc
)
# The packages and their checks: CPack's Debian generator, Debian's package
# and metadata checkers, the manual page viewer.
quendrix_package_tools=(
  dpkg-dev file lintian desktop-file-utils appstream man-db unzip icoutils
)

quendrix_install() {
  local missing=() pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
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

quendrix_configure() {
  cmake -S "$QUENDRIX_ROOT" -B "$QUENDRIX_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

quendrix_build() {
  cmake --build "$QUENDRIX_BUILD" --parallel "$(nproc)" "$@"
}
