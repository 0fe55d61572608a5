#!/usr/bin/env bash
# quendrix-cli.exe under Wine on the paths and names that only Windows has:
# names outside the ANSI code page, forward slashes, the \\?\ form, paths past
# the system's limit, device names, and the short 8.3 names that a search for
# *.ais would match. Files are made and checked from the Linux side, where
# Wine's drive Z: is the root.
# Arguments: the Wine starter, quendrix-cli.exe, make_demo_game.exe.
set -euo pipefail

run_windows=$1
cli_exe=$2
demo_exe=$3
linux=${QUENDRIX_LINUX_BUILD:-}

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Under root the Windows programs run as the Wine user, whose the folder must be.
if [ -n "${QUENDRIX_WINE_DIR:-}" ] && [ "$(id -u)" -eq 0 ]; then
  base=$(mktemp -d "$QUENDRIX_WINE_DIR/work/paths.XXXXXX")
  owner=${QUENDRIX_WINE_USER:-nobody}
else
  base=$(mktemp -d)
  owner=
fi
chmod 755 "$base"
trap 'rm -rf "$base"' EXIT
give() { [ -z "$owner" ] || chown -R "$owner" "$@"; }

winpath() { local path=$1; printf 'Z:%s' "${path//\//\\}"; }
# cli ARGUMENT...: quendrix-cli.exe, its output and errors without CR in out and err.
status=0
cli() {
  status=0
  "$run_windows" "$cli_exe" "$@" >"$base/out.crlf" 2>"$base/err.crlf" || status=$?
  tr -d '\r' <"$base/out.crlf" >"$base/out"
  tr -d '\r' <"$base/err.crlf" >"$base/err"
}
game() {  # game FOLDER: a demo game there, owned by the Wine user
  mkdir -p "$(dirname "$1")"
  give "$(dirname "$1")"
  "$run_windows" "$demo_exe" "$(winpath "$1")" >/dev/null
}
cars_of() { printf '%s/GAMEDATA/Simulation/AICarData' "$1"; }
files_of() { (cd "$(cars_of "$1")" && find . -type f -printf '%P\n' | LC_ALL=C sort | tr '\n' ' '); }
six='boxster.ais carrera.ais gt1.ais speedster.ais spyder.ais turbo.ais '
six_old='boxster.OLD boxster.ais carrera.OLD carrera.ais gt1.OLD gt1.ais speedster.OLD speedster.ais spyder.OLD spyder.ais turbo.OLD turbo.ais '

# A game folder named outside the ANSI code page, beside the look-alike that
# the ANSI calls would turn its name into.
game "$base/Omega"
cp -r "$base/Omega" "$base/Ωmega"
give "$base/Ωmega"
cli update "$(winpath "$base/Ωmega")" --mode low --all
[ $status -eq 0 ] || fail "Ωmega: update exited with $status: $(cat "$base/err")"
[ "$(files_of "$base/Ωmega")" = "$six_old" ] || fail "Ωmega: its cars have no backups: $(files_of "$base/Ωmega")"
[ "$(files_of "$base/Omega")" = "$six" ] || fail "Omega beside it changed: $(files_of "$base/Omega")"
cli restore "$(winpath "$base/Ωmega")\\Porsche.exe" --all
[ $status -eq 0 ] && [ "$(files_of "$base/Ωmega")" = "$six" ] || fail "Ωmega: restore: $(cat "$base/err")"
# make_demo_game takes its folder as typed too: making Ωmega anew leaves the
# look-alike Omega and its backups as they are.
cli update "$(winpath "$base/Omega")" --mode low --all
"$run_windows" "$demo_exe" "$(winpath "$base/Ωmega")" >/dev/null 2>"$base/err" ||
  fail "make_demo_game Ωmega: $(cat "$base/err")"
[ "$(files_of "$base/Omega")" = "$six_old" ] || fail "make_demo_game Ωmega changed Omega: $(files_of "$base/Omega")"
cli restore "$(winpath "$base/Omega")" --all
[ $status -eq 0 ] && [ "$(files_of "$base/Omega")" = "$six" ] || fail "Omega: restore: $(cat "$base/err")"
# /? is a help, as on every Windows program.
cli '/?'
[ $status -eq 0 ] && [ "$(head -n 1 "$base/out")" = "usage: quendrix-cli list GAME" ] || fail "quendrix-cli /?: $status"
cli update '/?'
[ $status -eq 0 ] && [ "$(head -n 1 "$base/out")" = "usage: quendrix-cli update GAME --mode low|medium|sabotage (CAR... | --all)" ] ||
  fail "quendrix-cli update /?: $status $(head -n 1 "$base/out")"
"$run_windows" "$demo_exe" '/?' 2>&1 | tr -d '\r' | grep -q '^usage: make_demo_game FOLDER$' ||
  fail "make_demo_game /? gives no usage"
cli list "$(winpath "$base/Ωmega")\\Nowhere\\Porsche.exe"
[ $status -eq 2 ] && [ "$(cat "$base/err")" = "quendrix-cli: \"$(winpath "$base/Ωmega")\\Nowhere\\Porsche.exe\" does not exist" ] ||
  fail "a missing GAME is not named in UTF-8: $(cat "$base/err")"

# A car file named outside the ANSI code page is listed, patched and restored
# by its name, which prints in UTF-8.
cars=$(cars_of "$base/Omega")
cp "$cars/carrera.ais" "$cars/Жук.ais"
give "$cars/Жук.ais"
cli list "$(winpath "$base/Omega")"
[ $status -eq 0 ] && cut -f2- "$base/out" | grep -qxF $'Жук.ais\tCarrera 2.7 RS\tno' ||
  fail "Жук.ais is not listed: $status $(cat "$base/out" "$base/err")"
cli update "$(winpath "$base/Omega")" --mode sabotage Жук.ais
[ $status -eq 0 ] && cmp -s "$cars/Жук.OLD" "$cars/carrera.ais" && ! cmp -s "$cars/Жук.ais" "$cars/carrera.ais" ||
  fail "Жук.ais: update: $(cat "$base/out" "$base/err")"
cli restore "$(winpath "$base/Omega")" Жук.ais
[ $status -eq 0 ] && cmp -s "$cars/Жук.ais" "$cars/carrera.ais" && [ ! -e "$cars/Жук.OLD" ] ||
  fail "Жук.ais: restore: $(cat "$base/out" "$base/err")"
rm "$cars/Жук.ais"

# Forward slashes, as PowerShell and Git Bash users type them, and the \\?\
# form, where no doubled separator may reach the system.
cli list "$(winpath "$base/Omega" | tr '\\' /)/Porsche.exe"
[ $status -eq 0 ] && [ "$(wc -l <"$base/out")" -eq 6 ] || fail "forward slashes: $status $(cat "$base/err")"
cli list "Z:/$(printf %s "$base/Omega" | sed 's|^/||')//"
[ $status -eq 0 ] && [ "$(wc -l <"$base/out")" -eq 6 ] || fail "forward slashes at the end: $status $(cat "$base/err")"
for spelled in "\\\\?\\$(winpath "$base/Omega")" "\\\\?\\$(winpath "$base/Omega")\\Porsche.exe"; do
  cli update "$spelled" --mode medium 2
  [ $status -eq 0 ] && [ -e "$cars/carrera.OLD" ] || fail "$spelled: update: $(cat "$base/err")"
  cli restore "$spelled" 2
  [ $status -eq 0 ] && [ "$(files_of "$base/Omega")" = "$six" ] || fail "$spelled: restore: $(cat "$base/err")"
done

# A car folder whose path is within the limit of a folder's path but whose
# car path is near the limit of a file's: the backup's temporary name is
# longer than the car's and must fit all the same.
deep=$base/d
while [ ${#deep} -lt 195 ]; do deep=$deep/0123456789; done
deep=$deep/$(head -c $((211 - ${#deep})) /dev/zero | tr '\0' x)
mkdir -p "$deep"
cp -r "$base/Omega/." "$deep/"
give "$base/d"
cars=$(cars_of "$deep")
winlength=$(( $(winpath "$cars" | wc -c) + 1 ))
[ $winlength -ge 240 ] && [ $winlength -lt 247 ] || fail "the deep car folder is $winlength characters long"
cp "$cars/gt1.ais" "$cars/g.ais"
give "$cars/g.ais"
cli update "$(winpath "$deep")" --mode low g.ais
[ $status -eq 0 ] && cmp -s "$cars/g.OLD" "$cars/gt1.ais" || fail "a car near the path limit: update: $(cat "$base/err")"
cli restore "$(winpath "$deep")" g.ais
[ $status -eq 0 ] && cmp -s "$cars/g.ais" "$cars/gt1.ais" || fail "a car near the path limit: restore: $(cat "$base/err")"
rm -rf "$base/d"

# Car folders around the limit of a folder's path (247 characters and its
# separator), given as they are and with a separator too many (which the
# system drops): each one either works in full or is refused at the start,
# never car by car, and where it is accepted is counted as the system counts.
edge=$base/e
for length in 244 245 246 247 248 252 258; do
  for spelling in plain doubled; do
    g=$edge/g$length
    while [ $(( $(winpath "$g" | wc -c) + 11 + 30 )) -le $((length - 2)) ]; do g=$g/0123456789; done
    g=$g/$(head -c $((length - 30 - $(winpath "$g" | wc -c) - 1)) /dev/zero | tr '\0' y)
    [ -d "$g" ] || { mkdir -p "$g"; cp -r "$base/Omega/." "$g/"; give "$edge"; }
    cars=$(cars_of "$g")
    [ "$(winpath "$cars" | wc -c)" -eq "$length" ] || fail "the car folder is $(winpath "$cars" | wc -c) long, not $length"
    spelled=$(winpath "$g")
    [ $spelling = plain ] || spelled="$spelled\\"
    case_="car folder of $length ($spelling)"
    cli list "$spelled"
    if [ "$length" -le 246 ]; then
      [ $status -eq 0 ] && [ "$(wc -l <"$base/out")" -eq 6 ] && [ ! -s "$base/err" ] ||
        fail "$case_: list: $status $(cat "$base/err")"
      cli update "$spelled" --mode low --all
      [ $status -eq 0 ] && [ "$(files_of "$g")" = "$six_old" ] || fail "$case_: update: $status $(cat "$base/err")"
      cli restore "$spelled" --all
      [ $status -eq 0 ] && [ "$(files_of "$g")" = "$six" ] || fail "$case_: restore: $status $(cat "$base/err")"
      cmp -s "$cars/speedster.ais" "$base/Omega/GAMEDATA/Simulation/AICarData/speedster.ais" ||
        fail "$case_: speedster.ais is not the original after the restore"
    else
      [ $status -ne 0 ] && [ "$(cat "$base/err")" = "quendrix-cli: \"$spelled\": The path of the car folder is too long for this system." ] ||
        fail "$case_: not refused at the start: $status $(cat "$base/out" "$base/err")"
      cli update "$spelled" --mode low --all
      [ $status -ne 0 ] && grep -q "too long for this system" "$base/err" && ! grep -q "\.ais:" "$base/err" ||
        fail "$case_: update not refused at the start: $status $(cat "$base/err")"
      [ "$(files_of "$g")" = "$six" ] || fail "$case_: the refused update changed files: $(files_of "$g")"
    fi
  done
done
rm -rf "$edge"

# A game whose car folder is past the limit says so, for a GAME below the
# limit and for one past it.
long=$base/l
while [ ${#long} -lt 240 ]; do long=$long/0123456789; done
mkdir -p "$long"
cp -r "$base/Omega/." "$long/"
give "$base/l"
for spelled in "$(winpath "$long")" "$(winpath "$long")\\Porsche.exe"; do
  cli list "$spelled"
  [ $status -ne 0 ] && grep -q "too long for this system" "$base/err" ||
    fail "a car folder past the limit: $status $(cat "$base/err")"
done
cli list "\\\\?\\$(winpath "$long")"
[ $status -eq 0 ] && [ "$(wc -l <"$base/out")" -eq 6 ] || fail "a long game in the \\\\?\\ form: $status $(cat "$base/err")"
rm -rf "$base/l"

# Names that Windows takes for devices are no car files: refused by name, as
# a FIFO is on Linux, and nothing changes.
game "$base/devices"
cars=$(cars_of "$base/devices")
if [ -n "$linux" ]; then
  mkdir -p "$base/linux"
  "$linux/demo/make_demo_game" "$base/linux/game" >/dev/null
fi
for device in CON.ais NUL.ais aux.ais COM1.ais; do
  cp "$cars/spyder.ais" "$cars/$device"
  give "$cars/$device"
  cli list "$(winpath "$base/devices")"
  [ $status -eq 1 ] && [ "$(wc -l <"$base/err")" -eq 1 ] &&
    grep -q "^quendrix-cli: $device: File access denied; the list stopped at this car[:,]" "$base/err" ||
    fail "$device: list: $status $(cat "$base/err")"
  if [ -n "$linux" ]; then
    mkfifo "$(cars_of "$base/linux/game")/$device"
    linux_status=0
    "$linux/cli/quendrix-cli" list "$base/linux/game" >/dev/null 2>"$base/linux.err" || linux_status=$?
    [ $linux_status -eq $status ] && cmp -s "$base/linux.err" "$base/err" ||
      fail "$device: not as a FIFO on Linux: $(cat "$base/linux.err")"
    rm "$(cars_of "$base/linux/game")/$device"
  fi
  cli update "$(winpath "$base/devices")" --mode low "$device"
  [ $status -eq 1 ] || fail "$device: update exited with $status"
  cmp -s "$cars/$device" "$cars/spyder.ais" && [ "$(files_of "$base/devices" | grep -c OLD)" -eq 0 ] ||
    fail "$device: update changed files: $(files_of "$base/devices")"
  rm "$cars/$device"
done

# Short 8.3 names: Ferrari.ais_orig and Ferrari.aisbak get short names that
# end in .AIS, yet only long names that end in .ais are cars.
cars=$(cars_of "$base/Omega")
cp "$cars/turbo.ais" "$cars/Ferrari.ais_orig"
cp "$cars/turbo.ais" "$cars/Ferrari.aisbak"
cp "$cars/turbo.ais" "$cars/Ferrari.ais."
give "$cars"
cli update "$(winpath "$base/Omega")" --mode low --all
[ $status -eq 0 ] && [ "$(cut -f2 "$base/out" | tr '\n' ' ')" = "$six" ] ||
  fail "short names: update --all: $status $(cat "$base/out" "$base/err")"
for copy in Ferrari.ais_orig Ferrari.aisbak Ferrari.ais.; do
  cmp -s "$cars/$copy" "$cars/turbo.OLD" || fail "short names: $copy changed"
done
[ ! -e "$cars/Ferrari.ais_oOLD" ] && [ ! -e "$cars/Ferrari.aisOLD" ] || fail "short names: backups of the copies were made"

echo "quendrix-cli.exe under Wine on Windows paths and names: $failures failures"
[ "$failures" -eq 0 ]
