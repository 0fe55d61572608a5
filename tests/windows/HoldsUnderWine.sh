#!/usr/bin/env bash
# One hold for every way into a car folder, under Wine: the Linux quendrix-cli
# (of QUENDRIX_LINUX_BUILD, which scripts/windows.sh sets) and quendrix-cli.exe
# on one game, and quendrix-cli.exe through the game and through the path of its
# per-user copies (the VirtualStore folder typed as the game). A run held in the
# middle of its work (stopped, or delayed at a system call) makes the other
# give up with its message and change nothing; runs started at once lose no
# original. Arguments: the Wine starter, quendrix-cli.exe, make_demo_game.exe.
set -euo pipefail

run_windows=$1
cli_exe=$2
demo_exe=$3
linux=${QUENDRIX_LINUX_BUILD:-}
if [ -z "$linux" ] || [ ! -x "$linux/cli/quendrix-cli" ]; then
  echo "QUENDRIX_LINUX_BUILD names no Linux build with cli/quendrix-cli to race quendrix-cli.exe with;" \
    "build it first (source scripts/setup.sh; quendrix_configure; quendrix_build)" >&2
  exit 1
fi
command -v strace >/dev/null || { echo "strace is needed to hold the Linux run at a system call" >&2; exit 1; }

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Under root the Windows programs run as the Wine user; the Linux program runs
# as that user too, on folders of that user's.
wine_user=$(id -un)
as_user=()
if [ -n "${QUENDRIX_WINE_DIR:-}" ] && [ "$(id -u)" -eq 0 ]; then
  wine_user=${QUENDRIX_WINE_USER:-nobody}
  as_user=(setpriv --reuid="$wine_user" --regid="$(id -g "$wine_user")" --clear-groups)
  base=$(mktemp -d "$QUENDRIX_WINE_DIR/work/holds.XXXXXX")
else
  base=$(mktemp -d)
fi
chmod 755 "$base"
prefix=${QUENDRIX_WINE_PREFIX:-${QUENDRIX_WINE_DIR:+$QUENDRIX_WINE_DIR/prefix}}
prefix=${prefix:-${WINEPREFIX:-$HOME/.wine}}
stored="Quendrix holds $$"
real_game="$prefix/drive_c/Program Files (x86)/$stored"
store_game="$prefix/drive_c/users/$wine_user/AppData/Local/VirtualStore/Program Files (x86)/$stored"
trap 'rm -rf "$base" "$real_game" "$store_game"' EXIT
cp "$linux/cli/quendrix-cli" "$base/quendrix-cli"
[ ${#as_user[@]} -eq 0 ] || chown -R "$wine_user" "$base"

winpath() { local path=$1; printf 'Z:%s' "${path//\//\\}"; }
as_owner() { [ ${#as_user[@]} -eq 0 ] || chown -R "$wine_user" "$@"; }
linux_cli() { "${as_user[@]}" "$base/quendrix-cli" "$@"; }
cars_of() { printf '%s/GAMEDATA/Simulation/AICarData' "$1"; }

# A game of count cars (the demo's, over and over under new names) made by
# the Windows demo maker, with the originals kept aside in orig.
make_game() {
  local game=$1 count=$2 orig=$3 cars i demo
  "${as_user[@]}" mkdir -p "$(dirname "$game")"
  "$run_windows" "$demo_exe" "$(winpath "$game")" >/dev/null
  cars=$(cars_of "$game")
  mapfile -t demo < <(cd "$cars" && ls -- *.ais)
  for ((i = 0; i < count; i++)); do
    cp "$cars/${demo[i % ${#demo[@]}]}" "$cars/$(printf 'car%03d.ais' "$i")"
  done
  rm -f -- "${demo[@]/#/$cars/}"
  as_owner "$game"
  rm -rf "$orig"
  cp -a "$cars" "$orig"
}

# Cars whose original is neither the car nor its backup.
lost_of() {
  local cars=$1 orig=$2 lost=0 car
  for car in "$orig"/*.ais; do
    car=$(basename "$car")
    cmp -s "$cars/$car" "$orig/$car" || cmp -s "$cars/${car%.ais}.OLD" "$orig/$car" || lost=$((lost + 1))
  done
  echo "$lost"
}

backups_in() { find "$1" -maxdepth 1 -name '*.OLD' | wc -l; }

# The state of a folder, names and bytes, to see that a refused run changed nothing.
state_of() { (cd "$1" && find . -type f -print0 | sort -z | xargs -0 sha1sum); }

refused='Another run of Quendrix is working on these cars; nothing was done, try again when it has finished.'

# A run's end: 0, or 1 with the hold's message alone.
ended_well() {
  local what=$1 status=$2 err=$3
  [ "$status" -eq 0 ] && return 0
  [ "$status" -eq 1 ] && tr -d '\r' <"$err" | grep -qF "$refused" && return 0
  fail "$what exited with $status: $(tr -d '\r' <"$err" | head -3)"
}

# Waits until a run has begun to change the folder (a temporary file of its
# own or a backup gone), then stops it; false when it ended first.
stop_once_working() {
  local pid=$1 cars=$2 backups=$3 tries
  for ((tries = 0; tries < 3000; tries++)); do
    if compgen -G "$cars/.quendrix-*" >/dev/null || [ "$(backups_in "$cars")" -ne "$backups" ]; then
      kill -STOP "$pid" 2>/dev/null && return 0
      return 1
    fi
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.005
  done
  return 1
}

# Run "held" is held in the middle of its work: stopped once it has begun to
# change the folder (how=stop), or delayed by strace at a system call after
# its hold (how=delay, given a moment to get there); run "other" must then
# give up with the message, leaving the folder as it was; "held" then ends
# well and every original is back or kept.
#   held_while HOW WHAT CARS ORIG HELD_CALL... -- OTHER_CALL...
held_while() {
  local how=$1 what=$2 cars=$3 orig=$4 backups held=() other=() status pid
  shift 4
  while [ "$1" != -- ]; do held+=("$1"); shift; done
  shift
  other=("$@")
  backups=$(backups_in "$cars")
  "${held[@]}" >/dev/null 2>"$base/held.err" &
  pid=$!
  if [ "$how" = delay ]; then
    sleep 1.5
  elif ! stop_once_working "$pid" "$cars" "$backups"; then
    fail "$what: the first run ended before it could be held in the middle"
    wait "$pid" || true
    return
  fi
  state_of "$cars" >"$base/before"
  status=0
  "${other[@]}" >/dev/null 2>"$base/other.err" || status=$?
  state_of "$cars" >"$base/after"
  kill -0 "$pid" 2>/dev/null || fail "$what: the first run was no longer held when the second ended"
  [ "$how" = delay ] || kill -CONT "$pid"
  [ "$status" -eq 1 ] && [ "$(tr -d '\r' <"$base/other.err" | sed 's/^quendrix-cli: "[^"]*": //')" = "$refused" ] ||
    fail "$what: the second run was not refused: exit $status, $(tr -d '\r' <"$base/other.err" | head -3)"
  cmp -s "$base/before" "$base/after" || fail "$what: the refused run changed the folder"
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "$what: the held run exited with $status: $(tr -d '\r' <"$base/held.err" | head -3)"
  [ "$(lost_of "$cars" "$orig")" -eq 0 ] || fail "$what: $(lost_of "$cars" "$orig") originals lost"
}

# Both started at once, rounds times; each ends well, none loses an original.
races() {
  local what=$1 cars=$2 orig=$3 setup=$4 round a=() b=() sa sb lost
  shift 4
  while [ "$1" != -- ]; do a+=("$1"); shift; done
  shift
  b=("$@")
  for round in 1 2 3; do
    $setup
    sa=0 sb=0
    "${a[@]}" >/dev/null 2>"$base/a.err" &
    local pa=$!
    "${b[@]}" >/dev/null 2>"$base/b.err" || sb=$?
    wait "$pa" || sa=$?
    ended_well "$what, round $round, first" "$sa" "$base/a.err"
    ended_well "$what, round $round, second" "$sb" "$base/b.err"
    [ "$sa" -eq 0 ] || [ "$sb" -eq 0 ] || fail "$what, round $round: both runs were refused"
    lost=$(lost_of "$cars" "$orig")
    [ "$lost" -eq 0 ] || fail "$what, round $round: $lost of $(ls "$orig" | wc -l) originals lost"
  done
}

# 1. The Linux build and the Windows build on one game.
game=$base/game
cars=$(cars_of "$game")
make_game "$game" 400 "$base/orig"
wg=$(winpath "$game")
patched() { linux_cli update "$game" --mode low --all >/dev/null || fail "the update before a race failed"; }

patched
held_while stop "a Linux run meeting a Windows run's hold" "$cars" "$base/orig" \
  "$run_windows" "$cli_exe" restore "$wg" --all -- linux_cli update "$game" --mode sabotage --all
patched
# The Linux run is held at its first look at the car folder's names, which
# comes after its hold is taken.
held_while delay "a Windows run meeting a Linux run's hold" "$cars" "$base/orig" \
  "${as_user[@]}" strace -f -qq -o /dev/null -e trace=getdents64 -e inject=getdents64:delay_enter=8000000:when=1 \
  "$base/quendrix-cli" restore "$game" --all -- \
  "$run_windows" "$cli_exe" update "$wg" --mode sabotage --all
races "the Linux and the Windows build at once" "$cars" "$base/orig" patched \
  "$run_windows" "$cli_exe" restore "$wg" --all -- linux_cli update "$game" --mode sabotage --all
races "the Windows and the Linux build at once" "$cars" "$base/orig" patched \
  linux_cli restore "$game" --all -- "$run_windows" "$cli_exe" update "$wg" --mode sabotage --all

# 2. The game below Program Files and its per-user copies' own path, both
# under Wine: every run on the copies holds them.
if [ -d "$prefix/drive_c/users/$wine_user" ]; then
  make_game "$real_game" 3 "$base/real-orig"
  make_game "$store_game" 400 "$base/copies-orig"
  copies=$(cars_of "$store_game")
  real_cars=$(cars_of "$real_game")
  real_text='C:\Program Files (x86)\'"$stored"
  store_text='C:\users\'"$wine_user"'\AppData\Local\VirtualStore\Program Files (x86)\'"$stored"
  copies_patched() {
    "$run_windows" "$cli_exe" update "$store_text" --mode low --all >/dev/null ||
      fail "the update of the copies before a race failed"
  }
  copies_patched
  held_while stop "a run on the copies' path meeting the game's run" "$copies" "$base/copies-orig" \
    "$run_windows" "$cli_exe" restore "$real_text" --all -- \
    "$run_windows" "$cli_exe" update "$store_text" --mode sabotage --all
  # The copies are back without backups: the update through their path makes
  # them, and is stopped at its first temporary file.
  held_while stop "a run on the game meeting a run on its copies' path" "$copies" "$base/copies-orig" \
    "$run_windows" "$cli_exe" update "$store_text" --mode sabotage --all -- \
    "$run_windows" "$cli_exe" restore "$real_text" --all
  races "the game and its copies' path at once" "$copies" "$base/copies-orig" copies_patched \
    "$run_windows" "$cli_exe" restore "$real_text" --all -- \
    "$run_windows" "$cli_exe" update "$store_text" --mode sabotage --all
  diff -r "$real_cars" "$base/real-orig" >/dev/null || fail "the game's own cars changed"
else
  fail "no user folder $prefix/drive_c/users/$wine_user for the per-user copies"
fi

echo "holds under Wine: $failures failures"
[ "$failures" -eq 0 ]
