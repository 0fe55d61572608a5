#!/usr/bin/env bash
# Builds the benchmarks with optimisation and runs them, each against its
# reference in the same run: the scan and the copy, then the window's start-up
# against a bare window on the same display (a private Xvfb where none is set).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
QUENDRIX_BUILD=${QUENDRIX_BENCH_BUILD:-$QUENDRIX_ROOT/build-bench}
quendrix_install "${quendrix_packages[@]}" "${quendrix_bench_libraries[@]}" xvfb
quendrix_configure -DCMAKE_BUILD_TYPE=Release -DQUENDRIX_TESTS=OFF
quendrix_build

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

bench="$QUENDRIX_BUILD/bench"
"$bench/cardata_bench" "$@"

echo
echo "Start-up until the first paint, against a bare 502 x 307 window (median of 15 runs each):"
if [ -z "${DISPLAY:-}" ]; then
  display=:$((90 + RANDOM % 100))
  Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=$display
  sleep 1
fi
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 -p "$XDG_RUNTIME_DIR"

"$QUENDRIX_BUILD/demo/make_demo_game" "$work/demo"
cars="$work/cars1000/GAMEDATA/Simulation/AICarData"
mkdir -p "$cars"
for i in $(seq -w 1 1000); do
  printf 'Car %s' "$i" >"$cars/car$i.ais"
  truncate -s 300 "$cars/car$i.ais"
done
"$bench/startup_driver" 15 "demo game (6 cars)" "$bench/startup_window $work/demo/Porsche.exe" "$bench/bare_window"
"$bench/startup_driver" 15 "1000 cars" "$bench/startup_window $work/cars1000/Porsche.exe" "$bench/bare_window"

# The open dialog with the game search for its side bar against the same
# dialog without it, in a home of 100,000 folders where the search looks (in
# memory where the system has it: a disk takes minutes to remove them).
echo
echo "The open dialog until its first paint, then the window: with the game search against without it (median of 15 runs each):"
home_base=$work
[ -d /dev/shm ] && [ -w /dev/shm ] && home_base=$(mktemp -d /dev/shm/quendrix-bench.XXXXXX)
home=$home_base/home
for i in $(seq 200); do mkdir -p "$home/.wine/drive_c/Program Files/Vendor$i"/app{1..250}; done
for i in $(seq 100); do mkdir -p "$home/.wine/drive_c/Games/g$i"/d{1..250}; done
for i in $(seq 100); do mkdir -p "$home/.wine/drive_c/users/player/AppData/x$i"/{1..150}; done
for i in $(seq 40); do mkdir -p "$home/Games/p$i/drive_c/Program Files"/x{1..250}; done
HOME=$home "$bench/startup_driver" 15 "dialog, home of 100,000 folders" \
  "$bench/startup_window --dialog $work/demo/Porsche.exe" "$bench/startup_window --dialog-without-search $work/demo/Porsche.exe"
[ "$home_base" != "$work" ] && rm -rf "$home_base"
