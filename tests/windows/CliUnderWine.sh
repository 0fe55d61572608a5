#!/usr/bin/env bash
# quendrix-cli.exe under Wine on a real demo game folder: list, update and
# restore leave the bytes of the patch tables and the backups' dates, and give
# the very output, exit status and files that the Linux quendrix-cli of the
# Linux build (QUENDRIX_LINUX_BUILD, which scripts/windows.sh sets) gives for
# the same calls. Without a Linux build the test fails: a comparison left out
# would pass unseen.
# Line ends aside: a Windows program ends its lines with CR LF.
# Arguments: the Wine starter, quendrix-cli.exe, make_demo_game.exe.
set -euo pipefail

run_windows=$1
cli_exe=$2
demo_exe=$3
linux=${QUENDRIX_LINUX_BUILD:-}
if [ -z "$linux" ]; then
  echo "QUENDRIX_LINUX_BUILD names no Linux build to compare quendrix-cli.exe with;" \
    "build it first (source scripts/setup.sh; quendrix_configure; quendrix_build)" >&2
  exit 1
fi
for program in cli/quendrix-cli demo/make_demo_game; do
  [ -x "$linux/$program" ] || { echo "QUENDRIX_LINUX_BUILD=$linux holds no $program" >&2; exit 1; }
done

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Under root the Windows programs run as the Wine user, whose the folder must be.
if [ -n "${QUENDRIX_WINE_DIR:-}" ] && [ "$(id -u)" -eq 0 ]; then
  base=$(mktemp -d "$QUENDRIX_WINE_DIR/work/cli.XXXXXX")
  mkdir "$base/win"
  chown "${QUENDRIX_WINE_USER:-nobody}" "$base/win"
else
  base=$(mktemp -d)
  mkdir "$base/win"
fi
chmod 755 "$base"
trap 'rm -rf "$base"' EXIT

# Wine's drive Z: is the root of the Linux file system.
winpath() { local path=$1; printf 'Z:%s' "${path//\//\\}"; }

win_game=$base/win/game
linux_game=$base/linux/game
stamp='2010-01-01 12:00:01'   # an odd second: backups get 12:00:00

"$run_windows" "$demo_exe" "$(winpath "$win_game")"
find "$win_game" -type f -exec touch -d "$stamp" {} +
cp -a "$win_game" "$base/original"
cars=$win_game/GAMEDATA/Simulation/AICarData
original=$base/original/GAMEDATA/Simulation/AICarData

mkdir "$base/linux"
"$linux/demo/make_demo_game" "$linux_game"
find "$linux_game" -type f -exec touch -d "$stamp" {} +
diff -r "$win_game" "$linux_game" >/dev/null || fail "the two demo generators made different games"

# Last-write times of the files in a car folder, in seconds.
times_of() { (cd "$1" && find . -type f -printf '%P %TY-%Tm-%Td %TH:%TM:%TS\n' | sed 's/\.[0-9]*$//' | sort); }

steps=0
# step EXPECTED_STATUS ARGUMENT...: @GAME@ is the game folder, @EXE@ its
# Porsche.exe, @NOWHERE@ a folder that does not exist.
step() {
  local expected=$1
  shift
  steps=$((steps + 1))
  local -a win_args=() linux_args=()
  local arg
  for arg in "$@"; do
    case $arg in
      @GAME@) win_args+=("$(winpath "$win_game")"); linux_args+=("$linux_game") ;;
      @EXE@) win_args+=("$(winpath "$win_game")\\Porsche.exe"); linux_args+=("$linux_game/Porsche.exe") ;;
      @NOWHERE@) win_args+=("$(winpath "$base/nowhere")"); linux_args+=("$base/nowhere") ;;
      *) win_args+=("$arg"); linux_args+=("$arg") ;;
    esac
  done
  local status=0
  "$run_windows" "$cli_exe" "${win_args[@]}" >"$base/w.crlf" 2>"$base/w.err.crlf" || status=$?
  tr -d '\r' <"$base/w.crlf" >"$base/w.out"
  tr -d '\r' <"$base/w.err.crlf" >"$base/w.err"
  [ "$status" -eq "$expected" ] || fail "quendrix-cli.exe $* exited with $status, not $expected"

  local linux_status=0
  "$linux/cli/quendrix-cli" "${linux_args[@]}" >"$base/l.out" 2>"$base/l.err" || linux_status=$?
  [ "$linux_status" -eq "$status" ] || fail "$*: exit $status on Windows, $linux_status on Linux"
  cmp -s "$base/w.out" "$base/l.out" || fail "$*: standard output differs: $(diff "$base/w.out" "$base/l.out" | head -5)"
  # The platform differences in error lines: the separator and the paths.
  sed -e 's|\\|/|g' -e "s|$(winpath "$win_game" | sed 's|\\|/|g')|GAME|g" \
    -e "s|$(winpath "$base" | sed 's|\\|/|g')|BASE|g" "$base/w.err" >"$base/w.err.n"
  sed -e "s|$linux_game|GAME|g" -e "s|$base|BASE|g" "$base/l.err" >"$base/l.err.n"
  cmp -s "$base/w.err.n" "$base/l.err.n" || fail "$*: standard error differs: $(diff "$base/w.err.n" "$base/l.err.n" | head -5)"
  diff -r "$win_game" "$linux_game" >/dev/null || fail "$*: the game folders differ afterwards"
  # Backups carry the car's date; changed cars carry the time of their change.
  diff <(times_of "$cars" | grep '\.OLD ' || true) \
       <(times_of "$linux_game/GAMEDATA/Simulation/AICarData" | grep '\.OLD ' || true) >/dev/null ||
    fail "$*: the backups' dates differ"
}

# check_table CAR VALUE POSITION...: CAR is its original but at the positions,
# which hold VALUE.
check_table() {
  local car=$1 value=$2
  shift 2
  local -A patched=()
  local p
  for p in "$@"; do patched[$p]=1; done
  local -a now before
  mapfile -t now < <(od -An -v -tu1 -w1 "$cars/$car")
  mapfile -t before < <(od -An -v -tu1 -w1 "$original/$car")
  [ ${#now[@]} -eq ${#before[@]} ] || { fail "$car changed its length"; return 0; }
  local i changed=0
  for i in "${!now[@]}"; do
    if [ -n "${patched[$i]:-}" ]; then
      [ "${now[$i]// /}" -eq "$value" ] || fail "$car: byte $i is ${now[$i]// /}, not $value"
    elif [ "${now[$i]}" != "${before[$i]}" ]; then
      changed=$((changed + 1))
    fi
  done
  [ $changed -eq 0 ] || fail "$car: $changed bytes outside the table changed"
  cmp -s "$cars/${car%ais}OLD" "$original/$car" || fail "$car: its backup is not the original"
}

list=$'1\tboxster.ais\tBoxster \u00C9dition\tno
2\tcarrera.ais\tCarrera 2.7 RS\tno
3\tgt1.ais\tGT1 Stra\u00DFenversion\tno
4\tspeedster.ais\t356 Speedster\tno
5\tspyder.ais\t550 Spyder\tno
6\tturbo.ais\t911 Turbo 3.3\tno'

step 0 list @GAME@
[ "$(cat "$base/w.out")" = "$list" ] || fail "list: $(cat "$base/w.out")"
grep -q $'\r$' "$base/w.crlf" || fail "list: the lines do not end in CR LF"

step 0 update @GAME@ --mode low 1
check_table boxster.ais 16 $(seq 34 4 282)
step 0 update @GAME@ --mode medium SPEEDSTER.AIS
check_table speedster.ais 1 32 33 34 36 37 38 40 41 44 45
step 0 update @GAME@ --mode=sabotage 6
check_table turbo.ais 122 $(seq 35 4 283)
[ "$(times_of "$cars" | grep '\.OLD ' | cut -d' ' -f2-)" = "$(printf '2010-01-01 12:00:00\n%.0s' 1 2 3)" ] ||
  fail "the backups do not carry the cars' date in even seconds: $(times_of "$cars")"

step 0 update @GAME@ --mode low --all
step 0 list @EXE@
[ "$(cut -f4 "$base/w.out" | tr '\n' ' ')" = "yes yes yes yes yes yes " ] || fail "list after --all: $(cat "$base/w.out")"
step 1 update @GAME@ --mode medium 9 gt1.ais
[ "$(cat "$base/w.err")" = "quendrix-cli: 9: No row of that number in the list; the list has rows 1 to 6." ] || fail "row 9: $(cat "$base/w.err")"
step 0 status @GAME@
[ "$(cut -f2,4 "$base/w.out" | tr '\t\n' ': ')" = "boxster.ais:low carrera.ais:low gt1.ais:low+medium speedster.ais:low+medium spyder.ais:low turbo.ais:low+sabotage " ] ||
  fail "status: $(cat "$base/w.out")"

step 1 restore @GAME@ 2 nosuch.ais
[ "$(cat "$base/w.out")" = $'2\tcarrera.ais\tCarrera 2.7 RS\tno' ] || fail "restore 2: $(cat "$base/w.out")"
cmp -s "$cars/carrera.ais" "$original/carrera.ais" || fail "carrera.ais is not restored"
step 0 restore @GAME@ --all
diff -r "$win_game" "$base/original" >/dev/null || fail "restore --all did not bring back every original file"
[ "$(times_of "$cars" | cut -d' ' -f2- | sort -u)" = "2010-01-01 12:00:00" ] ||
  fail "the restored cars do not carry their backups' date: $(times_of "$cars")"
step 0 restore @GAME@ --all
[ -s "$base/w.out" ] && fail "a restore with no backups left printed: $(cat "$base/w.out")"

step 2 list @NOWHERE@
step 2 update @GAME@ --mode fast 1
step 0 status @GAME@ 1 TURBO.AIS
[ "$(cut -f4 "$base/w.out" | tr '\n' ' ')" = "original original " ] || fail "status after the restores: $(cat "$base/w.out")"

# games: a game in the Program Files folder of the spare fixed drive.
if [ -n "${QUENDRIX_WINE_DIR:-}" ] && [ -n "${QUENDRIX_TEST_DRIVE:-}" ] && [ -d "$QUENDRIX_WINE_DIR/drive-q" ]; then
  drive_game="$QUENDRIX_TEST_DRIVE\\Program Files\\EA GAMES\\Porsche CLI"
  trap 'rm -rf "$base" "$QUENDRIX_WINE_DIR/drive-q/Program Files/EA GAMES/Porsche CLI"' EXIT
  "$run_windows" "$demo_exe" "$drive_game"
  touch "$QUENDRIX_WINE_DIR/drive-q/Program Files/EA GAMES/Porsche CLI/Porsche.exe"
  status=0
  "$run_windows" "$cli_exe" games >"$base/g.crlf" 2>"$base/g.err" || status=$?
  tr -d '\r' <"$base/g.crlf" >"$base/g.out"
  [ "$status" -eq 0 ] || fail "games exited with $status: $(cat "$base/g.err")"
  grep -qxF "$drive_game" "$base/g.out" || fail "games did not find $drive_game: $(cat "$base/g.out")"
  game_line=$(grep -m1 -xF "$drive_game" "$base/g.out" || true)
  "$run_windows" "$cli_exe" status "$game_line" | tr -d '\r' >"$base/g.status" || fail "status on the found game failed"
  [ "$(cut -f4 "$base/g.status" | sort -u)" = "original" ] && [ "$(wc -l <"$base/g.status")" -eq 6 ] ||
    fail "status on the found game: $(cat "$base/g.status")"
  steps=$((steps + 2))
else
  echo "no spare drive (QUENDRIX_TEST_DRIVE): games is not tried"
fi

# A car folder that this user may not write (root's, when root runs the tests
# as the Wine user; else one without the right to write): list reads every
# car as the Linux build does and exits 0; update fails for each car with its
# own text, then names the folder once with what to do on Windows; nothing
# changes.
locked_game=$base/locked
cp -r "$base/original" "$locked_game"
chmod -R a+rX "$locked_game"
locked_cars=$locked_game/GAMEDATA/Simulation/AICarData
[ "$(id -u)" -eq 0 ] || chmod a-w "$locked_cars"
cp -r "$locked_game" "$base/locked.before"
status=0
"$run_windows" "$cli_exe" list "$(winpath "$locked_game")" >"$base/locked.out.crlf" 2>"$base/locked.err.crlf" || status=$?
tr -d '\r' <"$base/locked.out.crlf" >"$base/locked.out"
tr -d '\r' <"$base/locked.err.crlf" >"$base/locked.err"
"$linux/cli/quendrix-cli" list "$base/original" >"$base/locked.linux.out"
[ "$status" -eq 0 ] || fail "list of a folder this user may not write exited with $status, not 0"
[ ! -s "$base/locked.err" ] || fail "list of a folder this user may not write: $(cat "$base/locked.err")"
cmp -s "$base/locked.out" "$base/locked.linux.out" ||
  fail "list of a folder this user may not write: $(cat "$base/locked.out")"
status=0
"$run_windows" "$cli_exe" update "$(winpath "$locked_game")" --mode low --all >/dev/null 2>"$base/locked.err.crlf" ||
  status=$?
tr -d '\r' <"$base/locked.err.crlf" >"$base/locked.err"
expected=
for car in boxster carrera gt1 speedster spyder turbo; do
  expected+="quendrix-cli: $car.ais: No backup could be made (File access denied), so the car was not changed.
"
done
expected+="quendrix-cli: this user may not change the car folder \"$(winpath "$locked_cars")\": run it from a prompt started as administrator, or give this user the right to write the folder"
[ "$status" -eq 1 ] || fail "update of a folder this user may not write exited with $status, not 1"
[ "$(cat "$base/locked.err")" = "$expected" ] ||
  fail "update of a folder this user may not write: $(cat "$base/locked.err")"
diff -r "$locked_game" "$base/locked.before" >/dev/null || fail "the folder this user may not write changed"
chmod -R u+w "$locked_game"
steps=$((steps + 2))

# The safety cases, on a fresh game of their own: runs at once, letter-case
# twins, planted temporary names, a car that is a link, junk at the backup
# name, a car whose file is gone.
safe_game=$base/win/safe
"$run_windows" "$demo_exe" "$(winpath "$safe_game")"
safe=$safe_game/GAMEDATA/Simulation/AICarData
cp "$safe/carrera.ais" "$base/carrera.orig"
owner=$(stat -c %u:%g "$safe")
as_owner() { [ "$(id -u)" -ne 0 ] || chown -h "$owner" "$@"; }
cli() { "$run_windows" "$cli_exe" "$@" >"$base/s.out" 2>"$base/s.err.crlf"; }
cli_err() { tr -d '\r' <"$base/s.err.crlf"; }
sg=$(winpath "$safe_game")

bad=0
for round in 1 2 3 4 5 6; do
  cp "$base/carrera.orig" "$safe/carrera.ais"
  rm -f "$safe/carrera.OLD"
  as_owner "$safe/carrera.ais"
  "$run_windows" "$cli_exe" update "$sg" --mode low carrera.ais >/dev/null 2>&1 &
  "$run_windows" "$cli_exe" update "$sg" --mode sabotage carrera.ais >/dev/null 2>&1 &
  wait
  cmp -s "$safe/carrera.OLD" "$base/carrera.orig" || bad=$((bad + 1))
done
[ $bad -eq 0 ] || fail "runs at once: $bad of 6 backups are not the original"
cli restore "$sg" carrera.ais || fail "restore after the runs at once: $(cli_err)"
cmp -s "$safe/carrera.ais" "$base/carrera.orig" || fail "runs at once: the restore did not bring back the original"

cp "$base/carrera.orig" "$safe/a.ais"
cp "$base/carrera.orig" "$safe/a.AIS"
as_owner "$safe/a.ais" "$safe/a.AIS"
if cli update "$sg" --mode low a.ais; then fail "letter-case twins: the update was done"; fi
[ "$(cli_err)" = "quendrix-cli: a.ais: Its backup file name a.OLD is also that of the car a.AIS but for letter case; rename one of the two cars first." ] ||
  fail "letter-case twins: $(cli_err)"
[ ! -e "$safe/a.OLD" ] && cmp -s "$safe/a.ais" "$base/carrera.orig" || fail "letter-case twins: a file changed"
rm -f "$safe/a.ais" "$safe/a.AIS"

echo precious >"$base/victim"
ln -s "$base/victim" "$safe/gt1.OLD.tmp"
ln -s "$base/victim" "$safe/.quendrix-1-1.tmp"
as_owner "$safe/gt1.OLD.tmp" "$safe/.quendrix-1-1.tmp"
cli update "$sg" --mode low gt1.ais || fail "planted temporary names: $(cli_err)"
cli restore "$sg" gt1.ais || fail "planted temporary names, restore: $(cli_err)"
[ "$(cat "$base/victim")" = precious ] || fail "planted temporary names: the file a link led to was written"
rm -f "$safe/gt1.OLD.tmp" "$safe/.quendrix-1-1.tmp"

cp "$base/carrera.orig" "$base/elsewhere.ais"
as_owner "$base/elsewhere.ais"
ln -s "$base/elsewhere.ais" "$safe/linked.ais"
as_owner "$safe/linked.ais"
cli update "$sg" --mode low linked.ais || fail "a car that is a link: $(cli_err)"
cmp -s "$base/elsewhere.ais" "$base/carrera.orig" && fail "a car that is a link: the update did not write where it leads"
cli restore "$sg" linked.ais || fail "a car that is a link, restore: $(cli_err)"
[ -L "$safe/linked.ais" ] || fail "a car that is a link: the restore replaced the link"
cmp -s "$base/elsewhere.ais" "$base/carrera.orig" || fail "a car that is a link: the original is not back where it leads"
rm -f "$safe/linked.ais"

: >"$safe/spyder.OLD"
as_owner "$safe/spyder.OLD"
if cli update "$sg" --mode low spyder.ais; then fail "an empty backup was taken"; fi
[ "$(cli_err)" = "quendrix-cli: spyder.ais: spyder.OLD is shorter than a car file's 30-byte name, so not a backup of the car; spyder.OLD was left as it is and nothing was changed." ] ||
  fail "an empty backup: $(cli_err)"
if cli restore "$sg" spyder.ais; then fail "an empty backup was restored"; fi
[ -s "$safe/spyder.ais" ] && [ ! -s "$safe/spyder.OLD" ] || fail "an empty backup: a file changed"
rm -f "$safe/spyder.OLD"

cli update "$sg" --mode sabotage turbo.ais boxster.ais || fail "update before the cars go: $(cli_err)"
rm "$safe/turbo.ais" "$safe/boxster.ais"
cli restore "$sg" TURBO.AIS || fail "restore of a gone car: $(cli_err)"
[ "$(tr -d '\r' <"$base/s.out")" = $'-\tTURBO.AIS\t911 Turbo 3.3\tno' ] || fail "restore of a gone car: $(cat "$base/s.out")"
cli restore "$sg" --all || fail "restore --all of a gone car: $(cli_err)"
[ "$(tr -d '\r' <"$base/s.out")" = $'-\tboxster.ais\tBoxster \u00C9dition\tno' ] || fail "restore --all of a gone car: $(cat "$base/s.out")"
[ -s "$safe/boxster.ais" ] && [ ! -e "$safe/boxster.OLD" ] && [ ! -e "$safe/turbo.OLD" ] ||
  fail "the gone cars are not back from their backups"

echo "quendrix-cli.exe under Wine: $steps calls, the same as the Linux build's, $failures failures"
[ "$failures" -eq 0 ]
