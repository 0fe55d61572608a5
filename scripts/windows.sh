#!/usr/bin/env bash
# Builds the Windows programs with mingw-w64, 64-bit into build-win64/ and
# 32-bit into build-win32/, then runs the 64-bit tests under Wine in a Wine
# prefix of their own (a temporary folder, removed afterwards). Only the
# 64-bit tests and benchmarks run, so only build-win64/ builds them; the
# 32-bit build is the programs of the 32-bit zip.
#   --no-test   only build
#   --bench     instead of the tests, the start-up benchmark of quendrix.exe
#               under Wine (needs the Linux build's bench/startup_driver)
# QUENDRIX_CTEST_ARGS: further ctest arguments for the Wine run, e.g. "-R Sharing".
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

run_tests=1
run_bench=0
for arg in "$@"; do
  case $arg in
    --no-test) run_tests=0 ;;
    --bench) run_bench=1 ;;
    *) echo "usage: scripts/windows.sh [--no-test | --bench]" >&2; exit 2 ;;
  esac
done

# The 64-bit Wine alone runs the 64-bit programs; no 32-bit architecture is needed.
# dpkg-dev unpacks the libjpeg-turbo source package; g++, libjpeg and libpng
# build the artwork and icon tools, which run on this machine;
# strip-nondeterminism fixes the zips' entry order and times.
quendrix_install "${quendrix_windows_tools[@]}" dpkg-dev strip-nondeterminism
# locales: the sources of the Japanese locale that a test runs Wine in; Xvfb,
# xdotool and the X utilities for the window's tests, fonts-wine for its faces;
# icoutils, unzip: the checks of the Windows zip.
[ $run_tests -eq 0 ] && [ $run_bench -eq 0 ] ||
  quendrix_install wine wine64 locales xvfb xdotool x11-utils x11-apps fonts-wine icoutils unzip "${quendrix_test_tools[@]}"

windows_build() {
  local folder=$1 toolchain=$2 arch=$3
  shift 3
  bash "$QUENDRIX_ROOT/scripts/libjpeg-mingw.sh" "$QUENDRIX_ROOT/cmake/$toolchain" "$QUENDRIX_ROOT/build-libjpeg/$arch"
  cmake -S "$QUENDRIX_ROOT" -B "$QUENDRIX_ROOT/$folder" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$QUENDRIX_ROOT/cmake/$toolchain" \
    -DJPEG_INCLUDE_DIR="$QUENDRIX_ROOT/build-libjpeg/$arch/include" \
    -DJPEG_LIBRARY="$QUENDRIX_ROOT/build-libjpeg/$arch/lib/libjpeg.a" -DQUENDRIX_WINDOW=ON "$@" >/dev/null
  cmake --build "$QUENDRIX_ROOT/$folder" --parallel "$quendrix_jobs"
}

windows_build build-win64 mingw-w64-x86_64.cmake x86_64 -DQUENDRIX_TESTS=ON -DQUENDRIX_BENCH=ON
windows_build build-win32 mingw-w64-i686.cmake i686 -DQUENDRIX_TESTS=OFF -DQUENDRIX_BENCH=OFF
# The zips for players, made by CPack from the install rules.
for folder in build-win64 build-win32; do
  (cd "$QUENDRIX_ROOT/$folder" && cpack -G ZIP --config CPackConfig.cmake >/dev/null)
done
echo "Windows programs: build-win64/ (x86_64), build-win32/ (i686)"
echo "Windows zips: $(ls "$QUENDRIX_ROOT"/build-win64/packages/*.zip "$QUENDRIX_ROOT"/build-win32/packages/*.zip | tr '\n' ' ')"
[ $run_tests -eq 1 ] || [ $run_bench -eq 1 ] || exit 0

# A Wine of our own: prefix, home and working folder in one temporary folder.
# Run by root, the programs run as nobody (see cmake/wine-run.sh), who owns it.
QUENDRIX_WINE_DIR=$(mktemp -d)
export QUENDRIX_WINE_DIR
mkdir "$QUENDRIX_WINE_DIR"/{prefix,home,bin,work,drive-q,locale}
# Code page 932 for the double-byte tests, without touching the system's locales.
localedef -i ja_JP -c -f UTF-8 "$QUENDRIX_WINE_DIR/locale/ja_JP.UTF-8" >/dev/null 2>&1 ||
  [ -e "$QUENDRIX_WINE_DIR/locale/ja_JP.UTF-8/LC_CTYPE" ] ||
  { echo "windows.sh: localedef could not make the ja_JP.UTF-8 locale" >&2; exit 1; }
chmod 755 "$QUENDRIX_WINE_DIR"
as_wine_user=()
if [ "$(id -u)" -eq 0 ]; then
  export QUENDRIX_WINE_USER=nobody
  chown -R "$QUENDRIX_WINE_USER:$(id -gn "$QUENDRIX_WINE_USER")" "$QUENDRIX_WINE_DIR"
  as_wine_user=(setpriv --reuid="$QUENDRIX_WINE_USER" --regid="$(id -g "$QUENDRIX_WINE_USER")" --clear-groups)
fi
wine_env=(env WINEPREFIX="$QUENDRIX_WINE_DIR/prefix" HOME="$QUENDRIX_WINE_DIR/home"
  WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8)
wineserver=/usr/lib/wine/wineserver64
xvfb_pid=
wine_done() {
  (cd "$QUENDRIX_WINE_DIR" && "${as_wine_user[@]}" "${wine_env[@]}" "$wineserver" -k) >/dev/null 2>&1 || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  chmod -R u+w "$QUENDRIX_WINE_DIR/work" 2>/dev/null || true
  rm -rf "$QUENDRIX_WINE_DIR"
}
trap wine_done EXIT

# A private X display for the window's tests, on a display number Xvfb picks.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$QUENDRIX_WINE_DIR/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 150); do
  [ -s "$QUENDRIX_WINE_DIR/display" ] && break
  sleep 0.2
done
[ -s "$QUENDRIX_WINE_DIR/display" ] || { echo "windows.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n 1 "$QUENDRIX_WINE_DIR/display")

echo "Setting up a Wine prefix in $QUENDRIX_WINE_DIR"
cd "$QUENDRIX_WINE_DIR"
# One server for the whole run, rather than one per test program.
"${as_wine_user[@]}" "${wine_env[@]}" "$wineserver" -p ||
  { echo "windows.sh: the Wine server did not start" >&2; exit 1; }
# The Mono and Gecko installers are skipped.
"${as_wine_user[@]}" "${wine_env[@]}" /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1 ||
  { echo "windows.sh: Wine could not set up its prefix" >&2; exit 1; }
# Without a window manager Wine waits about 2 s at every window close unless
# it manages the windows itself.
"${as_wine_user[@]}" "${wine_env[@]}" /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' \
  /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 ||
  { echo "windows.sh: the Wine prefix took no X11 settings" >&2; exit 1; }
# A spare drive Q: for a game at the root of a drive.
ln -s "$QUENDRIX_WINE_DIR/drive-q" "$QUENDRIX_WINE_DIR/prefix/dosdevices/q:"
# Wine lists the drives it found when its server started: a new server makes
# Q: one of the fixed drives that a search over every drive sees.
"${as_wine_user[@]}" "${wine_env[@]}" "$wineserver" -k >/dev/null 2>&1 || true
"${as_wine_user[@]}" "${wine_env[@]}" "$wineserver" -w >/dev/null 2>&1 || true
"${as_wine_user[@]}" "${wine_env[@]}" "$wineserver" -p ||
  { echo "windows.sh: the Wine server did not start again" >&2; exit 1; }
# Its services start with the first program; not within a test's time.
"${as_wine_user[@]}" "${wine_env[@]}" /usr/lib/wine/wine64 cmd /c exit >/dev/null 2>&1 ||
  { echo "windows.sh: Wine runs no program" >&2; exit 1; }
export QUENDRIX_TEST_DRIVE=Q:

# quendrix-cli.exe is compared with the Linux build; its test fails without one.
export QUENDRIX_LINUX_BUILD=$QUENDRIX_BUILD

if [ $run_bench -eq 1 ]; then
  driver=$QUENDRIX_BUILD/bench/startup_driver
  [ -x "$driver" ] || { echo "windows.sh: $driver is missing; build the Linux benchmarks first" >&2; exit 1; }
  run=$QUENDRIX_ROOT/cmake/wine-run.sh
  bench=$QUENDRIX_ROOT/build-win64/bench
  game=$QUENDRIX_WINE_DIR/work/bench-game
  "$run" "$QUENDRIX_ROOT/build-win64/demo/make_demo_game.exe" "Z:${game//\//\\}" >/dev/null
  echo "Start-up of quendrix.exe under Wine until its first paint, against a bare 502 x 307 Win32 window:"
  "$driver" 15 "demo game (6 cars)" "$run $bench/startup_window.exe Z:${game//\//\\}\\Porsche.exe" \
    "$run $bench/bare_window.exe"
  # 1,000 cars of 300 bytes, as scripts/bench.sh makes them for the Qt window.
  cars1000=$QUENDRIX_WINE_DIR/work/cars1000
  mkdir -p "$cars1000/GAMEDATA/Simulation/AICarData"
  for i in $(seq -w 1 1000); do
    printf 'Car %s' "$i" >"$cars1000/GAMEDATA/Simulation/AICarData/car$i.ais"
    truncate -s 300 "$cars1000/GAMEDATA/Simulation/AICarData/car$i.ais"
  done
  [ -z "${QUENDRIX_WINE_USER:-}" ] || chown -R "$QUENDRIX_WINE_USER:$(id -gn "$QUENDRIX_WINE_USER")" "$cars1000"
  "$driver" 15 "1000 cars" "$run $bench/startup_window.exe Z:${cars1000//\//\\}\\Porsche.exe" \
    "$run $bench/bare_window.exe"
  exit 0
fi

# A game whose car folder the programs' user may not write, for the window's
# test of a refused update: a folder of root's (mode 0755, cars 0644), or,
# run by an ordinary user, one without its write permissions.
denied_game=$QUENDRIX_WINE_DIR/work/denied-game
"$QUENDRIX_ROOT/cmake/wine-run.sh" "$QUENDRIX_ROOT/build-win64/demo/make_demo_game.exe" "Z:${denied_game//\//\\}" >/dev/null ||
  { echo "windows.sh: the demo game for the refused folder was not made" >&2; exit 1; }
if [ "$(id -u)" -eq 0 ]; then
  chown -R root:root "$denied_game"
  chmod -R u=rwX,go=rX "$denied_game"
else
  chmod -R a-w "$denied_game"
fi
export QUENDRIX_DENIED_GAME="Z:${denied_game//\//\\}"

cd "$QUENDRIX_ROOT/build-win64"
# Wine 8's own exit now and then trips an assertion of the system's loader
# ("Inconsistency detected by ld.so: dl-fini.c") after a test has passed:
# a failed test runs once more, and fails for good only if it fails again.
ctest --output-on-failure --timeout 300 --parallel "$quendrix_jobs" --repeat until-pass:2 ${QUENDRIX_CTEST_ARGS:-}
