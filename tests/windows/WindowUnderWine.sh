#!/usr/bin/env bash
# quendrix.exe end to end under Wine, driven by real input on the X display
# in DISPLAY (scripts/windows.sh starts a private Xvfb): the path typed into
# the open dialog, a row clicked, a mode ticked, UPDATE, the bytes checked,
# RESTORE, the error box of a second RESTORE, and EXIT ending the program;
# then quendrix.exe GAME, which lists the game's cars without the dialog,
# and a GAME without Porsche.exe, whose error box comes before the window.
# Windows are found with xwininfo, which sees the ones xdotool's name search
# misses. QUENDRIX_WINDOW_SHOT, where set, receives an xwd picture of the window.
# Arguments: the Wine starter, quendrix.exe, make_demo_game.exe.
set -euo pipefail

run_windows=$1
window_exe=$2
demo_exe=$3
[ -n "${DISPLAY:-}" ] || { echo "no X display in DISPLAY" >&2; exit 1; }
for tool in xdotool xwininfo xwd; do
  command -v $tool >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
source "$(dirname "${BASH_SOURCE[0]}")/XWindows.sh"
work_folder window

fail() { echo "FAIL: $*" >&2; exit 1; }

"$run_windows" "$demo_exe" "$(winpath "$base/game")" >/dev/null
cars=$base/game/GAMEDATA/Simulation/AICarData
[ -f "$cars/carrera.ais" ] || fail "the demo game was not made"
mkdir "$base/before"
cp -p "$cars"/*.ais "$base/before/"

click() { xdotool mousemove "$1" "$2" click 1; sleep 0.4; }

DISPLAY=$DISPLAY "$run_windows" "$window_exe" >/dev/null 2>&1 &
program=$!

dialog=$(wait_window "Select the directory where NFS Porsche is located") || fail "the open dialog did not show"
read -r dialog_id dx dy dw dh <<<"$dialog"
# The file name box lies 58 pixels above the dialog's bottom, left of its middle.
click $((dx + 243)) $((dy + dh - 58))
xdotool type --delay 20 "$(winpath "$base/game/Porsche.exe")"
xdotool key Return
wait_gone "$dialog_id" || fail "the dialog did not close"

form=$(wait_window "NFS:PU - Quendrix" 502x307) || fail "the main window did not show"
read -r form_id fx fy fw fh <<<"$form"
echo "main window at $fx,$fy"

# The second row, then the low speed box, then UPDATE THIS CAR.
click $((fx + 80)) $((fy + 56 + 25))
click $((fx + 278)) $((fy + 60))
click $((fx + 384)) $((fy + 168))
# The backup is synced before the car changes: on a busy disk that takes a
# while, so the files are looked at until one car has changed.
for i in $(seq 1 40); do
  cmp -s -- <(cat "$base"/before/*.ais) <(cat "$cars"/*.ais) || break
  sleep 0.25
done
sleep 0.25
changed=()
for car in "$base"/before/*.ais; do
  name=$(basename "$car")
  cmp -s "$car" "$cars/$name" || changed+=("$name")
done
[ ${#changed[@]} -eq 1 ] || fail "UPDATE changed ${#changed[@]} car files, 1 expected"
car=${changed[0]}
backup=${car%???}OLD
cmp -s "$base/before/$car" "$cars/$backup" || fail "$backup does not hold $car as it was"
for ((p = 34; p <= 282; p += 4)); do
  byte=$(od -An -tu1 -j $p -N1 "$cars/$car" | tr -d ' ')
  [ "$byte" = 16 ] || fail "$car: byte $p is $byte, 16 expected"
done
echo "UPDATE patched $car in low speed"
[ -z "${QUENDRIX_WINDOW_SHOT:-}" ] || xwd -id "$form_id" -silent >"$QUENDRIX_WINDOW_SHOT"

# RESTORE ORIG. SETTINGS puts it back byte for byte.
click $((fx + 384)) $((fy + 204))
for i in $(seq 1 40); do
  [ -e "$cars/$backup" ] || break
  sleep 0.25
done
cmp -s "$base/before/$car" "$cars/$car" || fail "RESTORE did not put $car back"
[ ! -e "$cars/$backup" ] || fail "RESTORE left $backup"
echo "RESTORE put $car back"

# A second RESTORE finds no backup: the error box, and the program goes on.
click $((fx + 384)) $((fy + 204))
box=$(wait_window "NFS:PU - Quendrix" "" | grep -v "^$form_id " || true)
for i in $(seq 1 50); do
  box=$(xwininfo -root -children | grep '"NFS:PU - Quendrix":' | grep -v "502x307" | awk '{print $1}' |
    while read -r id; do xwininfo -id "$id" | grep -q IsViewable && echo "$id"; done | head -n 1)
  [ -n "$box" ] && break
  sleep 0.2
done
[ -n "$box" ] || fail "the second RESTORE showed no error box"
echo "error box shown"
xdotool key Return
wait_gone "$box" || fail "the error box did not close on Return"
kill -0 "$program" 2>/dev/null || fail "the program ended with the error box"

# EXIT ends the program at once.
click_exit() {
  click $((fx + 384)) $((fy + 240))
  for i in $(seq 1 50); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.2
  done
  if kill -0 "$program" 2>/dev/null; then fail "EXIT did not end the program$1"; fi
  program=
}
click_exit ""
echo "EXIT ended the program"

# quendrix.exe GAME opens the game without the dialog: the main window comes
# only after the on-create step, so a dialog asked would have held it back.
# The folder's name lies outside the ANSI code page, as GAME is read in UTF-16.
given="$base/Spiel ✓"
cp -a "$base/game" "$given"
given_cars=$given/GAMEDATA/Simulation/AICarData
cp -p "$base"/before/*.ais "$given_cars/"
DISPLAY=$DISPLAY "$run_windows" "$window_exe" "$(winpath "$given")" >/dev/null 2>&1 &
program=$!
form=$(wait_window "NFS:PU - Quendrix" 502x307) || fail "the window with GAME did not show"
read -r form_id fx fy fw fh <<<"$form"
[ -z "$(find_window "Select the directory where NFS Porsche is located")" ] || fail "GAME still asked the dialog"
# Shown is not yet ready for input: as long as the first run's dialog took.
sleep 1
click $((fx + 80)) $((fy + 56 + 25))
click $((fx + 278)) $((fy + 60))
click $((fx + 384)) $((fy + 168))
for i in $(seq 1 40); do
  [ -f "$given_cars/$backup" ] && break
  sleep 0.25
done
[ -f "$given_cars/$backup" ] || fail "UPDATE with GAME did not patch $car of the given game"
cmp -s "$base/before/$car" "$given_cars/$backup" || fail "$backup of the given game does not hold $car as it was"
echo "GAME listed its cars without the dialog and UPDATE patched $car"
click_exit " with GAME"

# With no row selected, UPDATE and RESTORE ask about every car; the answer
# is given with the keys, Return taking the default button (Yes).
wait_box() {
  local id i
  for i in $(seq 1 50); do
    id=$(xwininfo -root -children | grep '"NFS:PU - Quendrix":' | grep -v "502x307" | awk '{print $1}' |
      while read -r id; do xwininfo -id "$id" | grep -q IsViewable && echo "$id"; done | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}
same_as_before() { cmp -s -- <(cat "$base"/before/*.ais) <(cat "$cars"/*.ais); }
DISPLAY=$DISPLAY "$run_windows" "$window_exe" "$(winpath "$base/game")" >/dev/null 2>&1 &
program=$!
form=$(wait_window "NFS:PU - Quendrix" 502x307) || fail "the window for every car did not show"
read -r form_id fx fy fw fh <<<"$form"
sleep 1
click $((fx + 278)) $((fy + 60))
click $((fx + 384)) $((fy + 168))
box=$(wait_box) || fail "UPDATE without a row asked nothing"
[ -z "${QUENDRIX_QUESTION_SHOT:-}" ] || import -window root "$QUENDRIX_QUESTION_SHOT"
xdotool key n
wait_gone "$box" || fail "the question did not close on N"
sleep 0.5
same_as_before || fail "No to every car changed a car"
[ -z "$(ls "$cars" | grep -i '\.OLD$')" ] || fail "No to every car made a backup"
echo "No to every car changed nothing"
click $((fx + 384)) $((fy + 168))
box=$(wait_box) || fail "the second UPDATE without a row asked nothing"
xdotool key Return
wait_gone "$box" || fail "the question did not close on Return"
for car in "$base"/before/*.ais; do
  name=$(basename "$car")
  for i in $(seq 1 40); do
    cmp -s "$car" "$cars/$name" || break
    sleep 0.25
  done
  cmp -s "$car" "$cars/${name%???}OLD" || fail "every car: ${name%???}OLD does not hold $name as it was"
  byte=$(od -An -tu1 -j 34 -N1 "$cars/$name" | tr -d ' ')
  [ "$byte" = 16 ] || fail "every car: $name byte 34 is $byte, 16 expected"
done
echo "Yes to every car patched $(ls "$base"/before | wc -l) cars in low speed"
click $((fx + 384)) $((fy + 204))
box=$(wait_box) || fail "RESTORE without a row asked nothing"
xdotool key Return
wait_gone "$box" || fail "the restore question did not close on Return"
for i in $(seq 1 40); do
  same_as_before && break
  sleep 0.25
done
same_as_before || fail "Yes to restoring every car did not put them back"
[ -z "$(ls "$cars" | grep -i '\.OLD$')" ] || fail "restoring every car left a backup"
echo "Yes to restoring every car put them all back"
click_exit " for every car"

# A GAME that names no game (a car folder without Porsche.exe beside it):
# the error box shows before the window, Return closes it, and the window
# then opens with an empty list. The benchmark's 1,000 cars are such a folder.
no_game=$base/no-game
mkdir -p "$no_game/GAMEDATA/Simulation/AICarData"
cp -p "$base"/before/*.ais "$no_game/GAMEDATA/Simulation/AICarData/"
DISPLAY=$DISPLAY "$run_windows" "$window_exe" "$(winpath "$no_game")\\Porsche.exe" >/dev/null 2>&1 &
program=$!
box=$(wait_box) || fail "a GAME without Porsche.exe showed no error box; the windows: $(xwininfo -root -children | grep '"' || true)"
[ -z "$(find_window "NFS:PU - Quendrix" 502x307)" ] || fail "the window showed before the error box"
bx=$(xwininfo -id "$box" | sed -n 's/.*Absolute upper-left X: *//p')
by=$(xwininfo -id "$box" | sed -n 's/.*Absolute upper-left Y: *//p')
xdotool mousemove $((bx + 40)) $((by + 30)) click 1
sleep 0.3
xdotool key Return
wait_gone "$box" || fail "the error box of a GAME without Porsche.exe did not close on Return"
form=$(wait_window "NFS:PU - Quendrix" 502x307) || fail "no window after the error box of a GAME without Porsche.exe"
read -r form_id fx fy fw fh <<<"$form"
kill -0 "$program" 2>/dev/null || fail "the program ended after the error box of a GAME without Porsche.exe"
echo "a GAME without Porsche.exe: the error box, then the window"
click_exit " after the error box"
