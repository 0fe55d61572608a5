#!/usr/bin/env bash
# The Linux window as a player meets it, on a private Xvfb display under a
# window manager (openbox), in a home of its own with three games that the
# search finds (a Wine prefix below a hidden folder, Heroic, a Steam library):
# - with no display, the program says so in words and exits 1;
# - the dialog, cancelled or answered with a game, leaves the home as it was;
# - the error box is a dialog of the main window, modal, that cannot be
#   maximised (openbox keeps a minimise button on every dialog).
# Usage: WindowUnderX.sh QUENDRIX MAKE_DEMO_GAME [SHOTS]; SHOTS, where
# given, is a folder that receives screenshots of the dialog and the error box.
set -euo pipefail
[ -z "${QUENDRIX_TRACE:-}" ] || set -x
quendrix=$(realpath "$1")
make_demo_game=$(realpath "$2")
shots=${3:-}
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
for tool in Xvfb openbox xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "WindowUnderX.sh: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb=
wm=
run=
cleanup() {
  for pid in $run $wm $xvfb; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Without a display: words, and exit status 1, not Qt's abort.
for display in "" ":$((900 + RANDOM % 90))"; do
  set +e
  err=$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" "$quendrix" 2>&1 >/dev/null)
  status=$?
  set -e
  [ "$status" -eq 1 ] || fail "with DISPLAY=\"$display\" quendrix exits with $status"
  grep -q "no display was found" <<<"$err" && grep -q "quendrix-cli does the same work in a terminal" <<<"$err" ||
    fail "with DISPLAY=\"$display\" quendrix does not say that no display was found: $err"
  ! grep -q "Reinstalling" <<<"$err" || fail "with DISPLAY=\"$display\" quendrix passes on Qt's advice to reinstall: $err"
done

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 1 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "WindowUnderX.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME
mkdir "$work/wm-home"
HOME="$work/wm-home" openbox >/dev/null 2>&1 &
wm=$!
sleep 1

# The player's home, and the three games.
home=$work/home
elsewhere=$work/disk
game() {
  mkdir -p "$(dirname "$1")"
  "$make_demo_game" "$1" >/dev/null
}
wine_game="$home/.wine/drive_c/Program Files/EA GAMES/Porsche"
game "$wine_game"
game "$home/Games/Heroic/Prefixes/default/NFS/drive_c/GOG Games/Need for Speed Porsche"
game "$elsewhere/SteamLibrary/steamapps/compatdata/1040/pfx/drive_c/Program Files/Need For Speed"
mkdir -p "$home/.local/share/Steam/steamapps"
printf '"libraryfolders" { "1" { "path" "%s" } }\n' "$elsewhere/SteamLibrary" \
  >"$home/.local/share/Steam/steamapps/libraryfolders.vdf"
state() { (cd "$home" && find . -printf '%y %p %s %T@\n' | LC_ALL=C sort); }
before=$(state)

title="Select the directory where NFS Porsche is located"
wait_for() {
  local found= i
  for i in $(seq 1 100); do
    found=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1) && [ -n "$found" ] &&
      { echo "$found"; return 0; }
    sleep 0.1
  done
  return 1
}
start() {
  (cd "$home" && HOME="$home" exec "$quendrix" "$@") >"$work/out" 2>&1 &
  run=$!
}
# EXIT, as a player ends the program.
close() {
  sleep 0.5
  xdotool mousemove --window "$1" 380 240 click 1
}
finish() {
  for _ in $(seq 1 50); do kill -0 "$run" 2>/dev/null || break; sleep 0.1; done
  kill "$run" 2>/dev/null && fail "quendrix did not end: $(cat "$work/out")"
  wait "$run" 2>/dev/null || true
  run=
}

# Cancelled: the window opens with no car, and closes.
start
if dialog=$(wait_for "$title"); then
  sleep 1.5  # the search, then the list of the games found
  [ -z "$shots" ] || import -window root "$shots/dialog.png"
  xdotool windowactivate --sync "$dialog" key --clearmodifiers Escape
  window=$(wait_for "NFS:PU - Quendrix") && close "$window" || fail "no window after the cancelled dialog"
else
  fail "no dialog: $(cat "$work/out")"
fi
finish

# A game chosen by its Porsche.exe: its car listed, then closed.
start
if dialog=$(wait_for "$title"); then
  xdotool windowactivate --sync "$dialog"
  xdotool type --delay 5 "$wine_game/Porsche.exe"
  xdotool key Return
  window=$(wait_for "NFS:PU - Quendrix") && close "$window" || fail "no window after choosing a game"
else
  fail "no dialog: $(cat "$work/out")"
fi
finish
after=$(state)
[ "$before" = "$after" ] || fail "the run left the home changed: $(diff <(echo "$before") <(echo "$after") || true)"

# The error box of a game that is not there: a dialog of the main window.
start "$work/no such game"
if box=$(wait_for "NFS:PU - Quendrix"); then
  sleep 0.5
  for id in $(xdotool search --onlyvisible --name "^NFS:PU - Quendrix\$"); do
    xprop -id "$id" WM_TRANSIENT_FOR | grep -q "window id" && box=$id
  done
  xprop -id "$box" WM_TRANSIENT_FOR | grep -q "window id" || fail "the error box is for no window"
  actions=$(xprop -id "$box" _NET_WM_ALLOWED_ACTIONS)
  grep -q "_NET_WM_ACTION_CLOSE" <<<"$actions" || fail "the error box cannot be closed: $actions"
  ! grep -q "_NET_WM_ACTION_MAXIMIZE" <<<"$actions" || fail "the error box can be maximised: $actions"
  xprop -id "$box" _NET_WM_STATE | grep -q "_NET_WM_STATE_MODAL" || fail "the error box is not modal"
  [ -z "$shots" ] || import -window root "$shots/error-box.png"
  xdotool windowactivate --sync "$box" key --clearmodifiers Return
  for _ in $(seq 1 50); do
    window=$(xdotool search --onlyvisible --name "^NFS:PU - Quendrix\$" | grep -vx "$box" | head -1) || true
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] && close "$window" || fail "no window after the error box"
else
  fail "no error box"
fi
finish

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "the window under X: passed"
