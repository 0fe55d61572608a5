#!/usr/bin/env bash
# Both programs on calls as a Windows user types them at cmd's prompt, the
# command line handed over as typed: a quoted GAME that ends in a backslash
# (cmd keeps the backslash before the closing quote), and quendrix.exe's /?,
# -h, --help and --version, which a window program answers in a box. The
# boxes are found on the X display in DISPLAY (scripts/windows.sh starts a
# private Xvfb) with xwininfo. QUENDRIX_WINDOW_SHOT, where set, receives an
# xwd picture of the screen with the box of /?.
# Arguments: the Wine starter, quendrix-cli.exe, quendrix.exe,
# make_demo_game.exe, raw_command_line.exe.
set -euo pipefail

run_windows=$1
cli_exe=$2
window_exe=$3
demo_exe=$4
raw_exe=$5
[ -n "${DISPLAY:-}" ] || { echo "no X display in DISPLAY" >&2; exit 1; }

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
source "$(dirname "${BASH_SOURCE[0]}")/XWindows.sh"
work_folder typed

game="$base/EA GAMES/Porsche"
mkdir -p "$base/EA GAMES"
# Under root the Windows programs run as the Wine user, whose the folder must be.
[ -z "${QUENDRIX_WINE_DIR:-}" ] || [ "$(id -u)" -ne 0 ] || chown "${QUENDRIX_WINE_USER:-nobody}" "$base/EA GAMES"
"$run_windows" "$demo_exe" "$(winpath "$game")" >/dev/null
cars=$game/GAMEDATA/Simulation/AICarData
[ -f "$cars/carrera.ais" ] || { echo "FAIL: the demo game was not made" >&2; exit 1; }
# The programs that raw_command_line starts run as the Wine user, who may
# not reach the build folder: copies of them in the work folder.
cp "$cli_exe" "$base/quendrix-cli.exe"
cp "$window_exe" "$base/quendrix.exe"
chmod 755 "$base/quendrix-cli.exe" "$base/quendrix.exe"
cli=$(winpath "$base/quendrix-cli.exe")
window=$(winpath "$base/quendrix.exe")
quoted="\"$(winpath "$game")\\\""  # "Z:\...\EA GAMES\Porsche\"

# typed LINE: quendrix-cli.exe with the rest of the command line as typed.
status=0
typed() {
  status=0
  "$run_windows" "$raw_exe" "\"$cli\" $1" >"$base/out.crlf" 2>"$base/err.crlf" || status=$?
  tr -d '\r' <"$base/out.crlf" >"$base/out"
  tr -d '\r' <"$base/err.crlf" >"$base/err"
}
typed "list $quoted"
[ $status -eq 0 ] || fail "list $quoted exited with $status: $(cat "$base/err")"
[ "$(cut -f2 "$base/out" | tr '\n' ' ')" = "boxster.ais carrera.ais gt1.ais speedster.ais spyder.ais turbo.ais " ] ||
  fail "list $quoted did not list the six cars: $(cat "$base/out")"
# What follows the quoted GAME stays arguments of their own.
typed "update $quoted --mode low carrera"
[ $status -eq 0 ] || fail "update $quoted --mode low carrera exited with $status: $(cat "$base/err")"
[ -f "$cars/carrera.OLD" ] || fail "update $quoted --mode low carrera made no backup of carrera.ais"
typed "restore $quoted carrera.ais gt1"
[ $status -eq 1 ] || fail "restore $quoted carrera.ais gt1 exited with $status, 1 expected"
[ ! -e "$cars/carrera.OLD" ] || fail "restore $quoted left carrera.OLD"
[ "$(cat "$base/err")" = "quendrix-cli: gt1.ais: No backup to restore: gt1.OLD does not exist." ] ||
  fail "restore of gt1 without a backup says: $(cat "$base/err")"
echo "quendrix-cli.exe takes a quoted GAME with its closing backslash"

# The window program's help and version: a box of its own, not the error box
# of a GAME that does not exist; Return closes it and the program ends with 0.
box=
box_of() {  # box_of ARGUMENT: box is "ID X Y W H" of the box that quendrix.exe ARGUMENT shows
  DISPLAY=$DISPLAY "$run_windows" "$raw_exe" "\"$window\" $1" >/dev/null 2>&1 &
  program=$!
  box=$(wait_window "Quendrix") || box=
  if [ -z "$box" ]; then
    fail "quendrix.exe $1 showed no Quendrix box; the windows: $(xwininfo -root -children | grep '"' || true)"
    kill "$program" 2>/dev/null || true
    program=
    return
  fi
  [ -z "$(find_window "NFS:PU - Quendrix")" ] || fail "quendrix.exe $1 showed a window or an error box"
  # The box as it stands once laid out; a click in it gives it the keys.
  sleep 0.5
  box=$(find_window "Quendrix")
  local x y w h
  read -r _ x y w h <<<"$box"
  [ -z "${QUENDRIX_WINDOW_SHOT:-}" ] || [ "$1" != "/?" ] || xwd -root -silent >"$QUENDRIX_WINDOW_SHOT"
  xdotool mousemove $((x + w / 2)) $((y + h / 3)) click 1 2>/dev/null || true
  sleep 0.3
  xdotool key Return 2>/dev/null || true
  local i
  for i in $(seq 1 50); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.2
  done
  if kill -0 "$program" 2>/dev/null; then
    fail "quendrix.exe $1 did not end when its box was closed"
    kill "$program" 2>/dev/null || true
  else
    local code=0
    wait "$program" || code=$?
    [ $code -eq 0 ] || fail "quendrix.exe $1 ended with $code"
  fi
  program=
}
sizes=()
for argument in "/?" -h --help --version; do
  box_of "$argument"
  read -r _ _ _ w h <<<"${box:-- 0 0 0 0}"
  sizes+=("${w}x$h")
  echo "quendrix.exe $argument: a box of ${w}x$h"
done
[ "${sizes[0]}" = "${sizes[1]}" ] && [ "${sizes[0]}" = "${sizes[2]}" ] ||
  fail "/?, -h and --help showed boxes of different sizes: ${sizes[*]}"
[ "${sizes[3]}" != "${sizes[0]}" ] || fail "--version showed the help's box (${sizes[3]})"

# The window opens the quoted GAME too: its list, and no error box.
DISPLAY=$DISPLAY "$run_windows" "$raw_exe" "\"$window\" $quoted" >/dev/null 2>&1 &
program=$!
form=$(wait_window "NFS:PU - Quendrix" 502x307) || fail "quendrix.exe $quoted did not open its window"
sleep 1
others=$(xwininfo -root -children | grep '"NFS:PU - Quendrix":' | grep -v "502x307" | awk '{print $1}' |
  while read -r id; do xwininfo -id "$id" | grep -q IsViewable && echo "$id"; done || true)
[ -z "$others" ] || fail "quendrix.exe $quoted showed an error box"
[ -z "$(find_window "Select the directory where NFS Porsche is located")" ] || fail "quendrix.exe $quoted asked the dialog"
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
program=
echo "quendrix.exe opens a quoted GAME with its closing backslash"

# Nothing this test started runs on in the Wine prefix: a quendrix.exe left
# there would meet every later run of it. The processes are told by the
# copies' folder in their command lines, read without a program that would
# carry the folder in its own; only their first word, the program, is read,
# by the shell itself, so that a look costs no process for each one running.
left_running() {
  local program pid seen
  seen=$(winpath "$base")
  for pid in /proc/[0-9]*; do
    program=
    { IFS= read -r -d '' program <"$pid/cmdline"; } 2>/dev/null || [ -n "$program" ] || continue
    [[ $program == *"$seen"* || $program == *"$base/"* ]] && echo "${pid#/proc/} $program"
  done
  return 0
}
left=
for _ in $(seq 1 50); do
  left=$(left_running)
  [ -z "$left" ] && break
  sleep 0.2
done
if [ -n "$left" ]; then
  fail "programs the test started still run: $left"
  # Ended here, so that they hold neither the test's output nor the prefix.
  while read -r pid _; do kill "$pid" 2>/dev/null || true; done <<<"$left"
fi

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "typed calls under Wine: passed"
