#!/usr/bin/env bash
# quendrix-cli.exe under Wine on entries of the car folder that Wine lists as
# plain files though they are none, made on the Unix side of drive Z:: a
# FIFO, a socket and a link to /dev/zero named like a car, and a Unix link at
# a car's backup name that leads to a file outside the car folder. Each call
# ends within its time (a hang fails), says what the Linux quendrix-cli of
# the Linux build (QUENDRIX_LINUX_BUILD) says for the same entry, with its
# exit status, and nothing outside the car folder is deleted or written.
# Arguments: the Wine starter, quendrix-cli.exe.
set -euo pipefail

run_windows=$1
cli_exe=$2
linux=${QUENDRIX_LINUX_BUILD:-}
if [ -z "$linux" ] || [ ! -x "$linux/cli/quendrix-cli" ] || [ ! -x "$linux/demo/make_demo_game" ]; then
  echo "QUENDRIX_LINUX_BUILD names no Linux build with cli/quendrix-cli and demo/make_demo_game" >&2
  exit 1
fi

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Under root the Windows programs run as the Wine user, whose the games must be.
owner=
if [ -n "${QUENDRIX_WINE_DIR:-}" ] && [ "$(id -u)" -eq 0 ]; then
  base=$(mktemp -d "$QUENDRIX_WINE_DIR/work/odd.XXXXXX")
  owner=${QUENDRIX_WINE_USER:-nobody}
else
  base=$(mktemp -d)
fi
chmod 755 "$base"
trap 'rm -rf "$base"' EXIT

winpath() { local path=$1; printf 'Z:%s' "${path//\//\\}"; }

# The demo game (the same bytes from either build's generator), copied for
# each build into base/win and base/linux.
"$linux/demo/make_demo_game" "$base/demo" >/dev/null
cars_of() { printf '%s/GAMEDATA/Simulation/AICarData' "$1"; }

# fresh: both games made anew from the demo.
fresh() {
  rm -rf "$base/win" "$base/linux" "$base/outside"
  mkdir "$base/outside"
  cp -a "$base/demo" "$base/win"
  cp -a "$base/demo" "$base/linux"
}

# odd KIND NAME: the entry in both car folders.
odd() {
  local kind=$1 name=$2 side path
  for side in win linux; do
    path=$(cars_of "$base/$side")/$name
    case $kind in
      fifo) mkfifo "$path" ;;
      socket) python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$path" ;;
      zero) ln -s /dev/zero "$path" ;;
      link) ln -s "$base/outside/$side-$name" "$path" ;;
    esac
  done
}

owned() { [ -z "$owner" ] || chown -hR "$owner" "$base/win" "$base/outside"; }

calls=0
# same EXPECTED_STATUS COMMAND ARGUMENT...: GAME is the game folder.
same() {
  local expected=$1
  shift
  calls=$((calls + 1))
  local -a win_args=() linux_args=()
  local arg
  for arg in "$@"; do
    case $arg in
      GAME) win_args+=("$(winpath "$base/win")"); linux_args+=("$base/linux") ;;
      *) win_args+=("$arg"); linux_args+=("$arg") ;;
    esac
  done
  local status=0 linux_status=0
  timeout -k 5 20 "$run_windows" "$cli_exe" "${win_args[@]}" >"$base/w.out" 2>"$base/w.err" || status=$?
  if [ $status -eq 124 ] || [ $status -eq 137 ]; then
    fail "$*: quendrix-cli.exe did not end within 20 s"
    return 0
  fi
  timeout -k 5 20 "$linux/cli/quendrix-cli" "${linux_args[@]}" >"$base/l.out" 2>"$base/l.err" || linux_status=$?
  [ $status -eq "$expected" ] || fail "$*: quendrix-cli.exe exited with $status, not $expected"
  [ $linux_status -eq $status ] || fail "$*: exit $status on Windows, $linux_status on Linux"
  sed -i 's/\r$//' "$base/w.out" "$base/w.err"
  cmp -s "$base/w.out" "$base/l.out" || fail "$*: standard output differs: $(diff "$base/w.out" "$base/l.out" | head -6)"
  cmp -s "$base/w.err" "$base/l.err" || fail "$*: standard error differs: $(diff "$base/w.err" "$base/l.err" | head -6)"
}

# Every command on a game whose car folder holds one entry that is no file.
for kind in fifo socket zero; do
  fresh
  odd "$kind" odd.ais
  owned
  same 1 list GAME
  same 1 status GAME
  same 1 update GAME --mode low odd.ais
  same 1 update GAME --mode low --all
  same 1 restore GAME odd.ais
  same 1 restore GAME --all
  grep -q 'odd.ais: File access denied[.;]' "$base/w.err" || fail "$kind: $(cat "$base/w.err")"
  # The other cars are as they were, and got no backup.
  demo_cars=$(cars_of "$base/demo")
  for car in "$demo_cars"/*; do
    cmp -s "$car" "$(cars_of "$base/win")/${car##*/}" || fail "$kind: ${car##*/} changed"
  done
  [ "$(cd "$(cars_of "$base/win")" && ls | grep -vx 'odd\.ais' | tr '\n' ' ')" = "$(cd "$demo_cars" && ls | tr '\n' ' ')" ] ||
    fail "$kind: the car folder has other names now: $(ls "$(cars_of "$base/win")" | tr '\n' ' ')"
done

# A Unix link at a car's backup name, leading to a file outside the car
# folder that could be its backup: refused as no backup by each command, and
# the file it leads to is never deleted or written, nor the link changed.
for run in "status GAME" "update GAME --mode low turbo.ais" "restore GAME turbo.ais" "restore GAME --all" \
  "update GAME --mode sabotage --all"; do
  fresh
  odd link turbo.OLD
  for side in win linux; do
    cars=$(cars_of "$base/$side")
    cp "$cars/turbo.ais" "$base/outside/$side-turbo.OLD"
    printf 'patched' | dd of="$cars/turbo.ais" bs=1 seek=40 conv=notrunc status=none
  done
  cp "$(cars_of "$base/win")/turbo.ais" "$base/patched"
  owned
  # shellcheck disable=SC2086 # the words of the call
  same 1 $run
  grep -q 'turbo\.' "$base/w.err" || fail "$run: nothing was said of turbo.ais: $(cat "$base/w.err")"
  cars=$(cars_of "$base/win")
  [ -L "$cars/turbo.OLD" ] && [ "$(readlink "$cars/turbo.OLD")" = "$base/outside/win-turbo.OLD" ] ||
    fail "$run: the link at the backup name was changed"
  cmp -s "$base/outside/win-turbo.OLD" "$(cars_of "$base/demo")/turbo.ais" ||
    fail "$run: the file the link leads to was deleted or written"
  cmp -s "$cars/turbo.ais" "$base/patched" || fail "$run: the car was changed"
done

# A car whose file is a backup, made on the Unix side: a link to its own
# backup or another car's, or a second name (hard link) of one, which Wine
# shows as a plain file. Every command says what the Linux build says, no
# backup is written or erased through the car, and the backup's own car is
# restored through its own name.
for how in own-link own-hard other-link other-hard; do
  fresh
  case $how in own-*) car=turbo.ais ;; *) car=leads.ais ;; esac
  for side in win linux; do
    cars=$(cars_of "$base/$side")
    cp "$cars/turbo.ais" "$cars/turbo.OLD"
    printf 'patched' | dd of="$cars/turbo.ais" bs=1 seek=40 conv=notrunc status=none
    [ "$car" = turbo.ais ] && rm "$cars/turbo.ais"
    case $how in
      *-link) ln -s turbo.OLD "$cars/$car" ;;
      *-hard) ln "$cars/turbo.OLD" "$cars/$car" ;;
    esac
  done
  owned
  same 0 list GAME
  grep -q "	$car	911 Turbo 3.3	is a backup (turbo.OLD)\$" "$base/w.out" || fail "$how: list: $(cat "$base/w.out")"
  same 1 status GAME "$car"
  same 1 update GAME --mode low "$car"
  grep -q "$car: $car leads to turbo.OLD, " "$base/w.err" || fail "$how: update: $(cat "$base/w.err")"
  same 1 restore GAME "$car"
  same 1 update GAME --mode medium --all
  cars=$(cars_of "$base/win")
  cmp -s "$cars/turbo.OLD" "$(cars_of "$base/demo")/turbo.ais" || fail "$how: the backup was written or erased"
  case $how in *-link) [ -L "$cars/$car" ] || fail "$how: the link is gone" ;; esac
  case $how in
    own-*) same 1 restore GAME --all ;;
    *) same 0 restore GAME --all
       cmp -s "$cars/turbo.ais" "$(cars_of "$base/demo")/turbo.ais" || fail "$how: turbo.ais was not restored" ;;
  esac
done

# A Unix link at the name of a temporary file left by a run that died, leading
# outside the car folder: the leftover's removal never deletes its target.
fresh
odd link .quendrix-99999-1.tmp
for side in win linux; do printf 'not ours' >"$base/outside/$side-.quendrix-99999-1.tmp"; done
owned
same 0 update GAME --mode low turbo.ais
[ "$(cat "$base/outside/win-.quendrix-99999-1.tmp" 2>/dev/null)" = "not ours" ] ||
  fail "the file that a leftover's link leads to was deleted or written"

# A car whose Linux name holds a byte that is no UTF-8, which Wine lists with
# U+FFFD in its place and whose backup it would make under that stand-in's own
# bytes: quendrix-cli.exe refuses it, saying why and what to do, before it
# writes anything, and does the other cars. The Linux build on the same
# folder afterwards finds every original where it belongs and puts them back.
fresh
bad=$'bad\xe9name.ais'
spelled=$'bad\xef\xbf\xbdname.ais'
wcars=$(cars_of "$base/win")
cp "$wcars/turbo.ais" "$wcars/$bad"
owned
rm -rf "$base/before"
cp -a "$wcars" "$base/before"
refusal="$spelled: I/O error 1113: the file's name on disk holds bytes that this system cannot spell; rename the file."
# windows EXPECTED_STATUS ARGUMENT...: quendrix-cli.exe on the Windows game.
windows() {
  local expected=$1 status=0
  shift
  calls=$((calls + 1))
  timeout -k 5 20 "$run_windows" "$cli_exe" "$@" >"$base/w.out" 2>"$base/w.err" || status=$?
  sed -i 's/\r$//' "$base/w.out" "$base/w.err"
  [ $status -eq "$expected" ] || fail "$*: quendrix-cli.exe exited with $status, not $expected: $(head -3 "$base/w.err")"
}
linux_cli() { "$linux/cli/quendrix-cli" "$@" >"$base/l.out" 2>"$base/l.err"; }
wgame=$(winpath "$base/win")
windows 1 update "$wgame" --mode low "$spelled"
grep -qF "$refusal" "$base/w.err" || fail "the unspellable car's refusal says: $(cat "$base/w.err")"
diff -r "$base/before" "$wcars" >/dev/null || fail "the refused update changed the car folder: $(ls "$wcars" | tr '\n' ' ')"
windows 1 update "$wgame" --mode low --all
grep -qF "$refusal" "$base/w.err" || fail "update --all said of the unspellable car: $(cat "$base/w.err")"
cmp -s "$wcars/$bad" "$base/before/$bad" || fail "update --all changed the unspellable car"
[ ! -e "$wcars/${spelled%.ais}.OLD" ] && [ ! -e "$wcars/${bad%.ais}.OLD" ] ||
  fail "update --all made a backup of the unspellable car: $(ls "$wcars" | tr '\n' ' ')"
for car in "$base/before"/*.ais; do
  name=${car##*/}
  [ "$name" = "$bad" ] && continue
  cmp -s "$wcars/${name%.ais}.OLD" "$car" || fail "update --all made no backup of $name"
done
# The Linux build puts back what the Windows build changed, and no more.
linux_cli restore "$base/win" --all || fail "the Linux restore after the Windows update failed: $(cat "$base/l.err")"
diff -r "$base/before" "$wcars" >/dev/null || fail "the Linux restore did not bring back the folder as it was"
# A backup the Linux build made under the car's real name is left to it.
linux_cli update "$base/win" --mode sabotage "$bad" || fail "the Linux update of the car failed: $(cat "$base/l.err")"
windows 1 restore "$wgame" --all
grep -qF "$refusal" "$base/w.err" || fail "restore --all said of the unspellable car: $(cat "$base/w.err")"
cmp -s "$wcars/${bad%.ais}.OLD" "$base/before/$bad" || fail "the Windows restore took the Linux backup of the car"
[ ! -e "$wcars/$spelled" ] || fail "the Windows restore made a car under the stand-in's name"
linux_cli restore "$base/win" --all || fail "the Linux restore of the car failed: $(cat "$base/l.err")"
diff -r "$base/before" "$wcars" >/dev/null || fail "the Linux restore did not bring back the unspellable car"

echo "quendrix-cli.exe under Wine on entries that are no files: $calls calls, the same as the Linux build's, $failures failures"
[ "$failures" -eq 0 ]
