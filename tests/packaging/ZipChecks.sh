#!/usr/bin/env bash
# The Windows zip as a player gets it: its files, text files in CR LF, the
# programs' imports (system DLLs only), their icon, version and manifest
# resources, and its quendrix-cli.exe run under Wine from the unzipped folder
# on a demo game.
# Arguments: the Wine starter, the zip, the version, the mingw objdump.
set -euo pipefail

run_windows=$1 zip=$2 version=$3 objdump=$4
[ -f "$zip" ] || { echo "FAIL: no zip $zip" >&2; exit 1; }

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Under root the programs run as the Wine user, whose the folder must be.
if [ -n "${QUENDRIX_WINE_DIR:-}" ] && [ "$(id -u)" -eq 0 ]; then
  work=$(mktemp -d "$QUENDRIX_WINE_DIR/work/zip.XXXXXX")
else
  work=$(mktemp -d)
fi
trap 'rm -rf "$work"' EXIT
winpath() { local path=$1; printf 'Z:%s' "${path//\//\\}"; }

name=quendrix-$version-win64
[ "$(basename "$zip")" = "$name.zip" ] || fail "the zip is named $(basename "$zip")"
unzip -q "$zip" -d "$work"
folder=$work/$name
[ -d "$folder" ] || { echo "FAIL: the zip holds no folder $name" >&2; exit 1; }
[ "$(id -u)" -ne 0 ] || [ -z "${QUENDRIX_WINE_DIR:-}" ] || chown -R "${QUENDRIX_WINE_USER:-nobody}" "$work"

# The window, quendrix.exe, joins the others once it is built for Windows.
expected=$(printf '%s\n' LICENSE.txt README.txt make_demo_game.exe quendrix-cli.exe)
found=$(cd "$folder" && find . ! -type d -printf '%P\n' | grep -vx quendrix.exe | LC_ALL=C sort)
[ "$found" = "$expected" ] || fail "the zip's files are not the expected ones: $(tr '\n' ' ' <<<"$found")"
[ -z "$(cd "$work" && find . -mindepth 1 -maxdepth 1 ! -name "$name")" ] || fail "the zip holds more than its folder"

for text in README.txt LICENSE.txt; do
  lines=$(wc -l <"$folder/$text")
  crlf=$(grep -c $'\r$' "$folder/$text" || true)
  [ "$lines" -gt 0 ] && [ "$lines" -eq "$crlf" ] || fail "$text: $crlf of $lines lines end in CR LF"
done
grep -q "The Quendrix developers" "$folder/LICENSE.txt" || fail "LICENSE.txt has no copyright line"
grep -q "^Quendrix $version for Windows" "$folder/README.txt" || fail "README.txt does not name version $version"
title=$(sed -n '1s/\r$//p' "$folder/README.txt")
rule=$(sed -n '2s/\r$//p' "$folder/README.txt")
[ "$rule" = "$(printf '%*s' "${#title}" '' | tr ' ' '=')" ] || fail "README.txt: the rule under \"$title\" is \"$rule\""
for word in status games '.\quendrix-cli'; do
  grep -qF -- "$word" "$folder/README.txt" || fail "README.txt does not mention $word"
done

# DLLs that every Windows has; anything else would have to ship in the zip.
system_dlls='^(kernel32|user32|gdi32|advapi32|shell32|shlwapi|ole32|oleaut32|comdlg32|comctl32|msvcrt|version|ws2_32|winmm|imm32|uxtheme|dwmapi|netapi32|userenv|mpr|setupapi|wtsapi32|crypt32|bcrypt|secur32|opengl32|d3d9|d3d11|d3d12|dxgi|dwrite|d2d1|api-ms-win-[a-z0-9-]+)\.dll$'
for exe in "$folder"/*.exe; do
  program=$(basename "$exe")
  dlls=$("$objdump" -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z')
  [ -n "$dlls" ] || fail "$program: objdump shows no imports"
  for dll in $dlls; do
    grep -Eq "$system_dlls" <<<"$dll" || fail "$program imports $dll, which is not part of Windows"
  done
  # What Explorer shows: the version resource and the icon.
  strings=$(wrestool -x --raw --type=16 "$exe" | strings -el -n 3)
  grep -A1 -x ProductName <<<"$strings" | grep -qx Quendrix || fail "$program: no product name Quendrix"
  grep -A1 -x ProductVersion <<<"$strings" | grep -qx "$version" || fail "$program: product version is not $version"
  grep -A1 -x FileVersion <<<"$strings" | grep -qx "$version" || fail "$program: file version is not $version"
  grep -A1 -x FileDescription <<<"$strings" | tail -1 | grep -q Quendrix || fail "$program: no description"
  wrestool -x --type=14 "$exe" >"$work/$program.ico" 2>/dev/null || true
  sizes=$(icotool -l "$work/$program.ico" 2>/dev/null | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | sort -n | tr '\n' ' ')
  [ "$sizes" = "16 24 32 48 256 " ] || fail "$program: the icon's sizes are \"$sizes\""
  # The 256-pixel image PNG-compressed, as Windows takes it; the others bitmaps.
  pngs=$(wrestool -x --raw --type=3 "$exe" | LC_ALL=C grep -caF $'\x89PNG\r' || true)
  [ "$pngs" = 1 ] || fail "$program: $pngs of its icon images are PNG, not the 256-pixel one alone"
done

# Their application manifests, as tests/windows checks them in the build.
bash "$(dirname "${BASH_SOURCE[0]}")/../windows/ManifestChecks.sh" "$folder"/*.exe >/dev/null ||
  fail "the programs' manifests (above)"

# The programs from the unzipped folder, as a player runs them.
run() { QUENDRIX_WINE_IN_PLACE=1 "$run_windows" "$@"; }
game=$work/game
run "$folder/make_demo_game.exe" "$(winpath "$game")" || fail "make_demo_game.exe failed"
[ -f "$game/GAMEDATA/Simulation/AICarData/carrera.ais" ] || { echo "FAIL: make_demo_game.exe made no demo game" >&2; exit 1; }
cp -a "$game" "$work/original"
cli=$folder/quendrix-cli.exe
[ "$(run "$cli" --version | tr -d '\r')" = "quendrix-cli $version" ] || fail "--version does not print $version"
list=$(run "$cli" list "$(winpath "$game")" | tr -d '\r') || fail "list failed"
[ "$(wc -l <<<"$list")" -eq 6 ] || fail "list shows $(wc -l <<<"$list") cars, not 6"
grep -qx $'6\tturbo.ais\t911 Turbo 3.3\tno' <<<"$list" || fail "list lacks turbo.ais: $list"
[ "$(run "$cli" update "$(winpath "$game")\\Porsche.exe" --mode sabotage TURBO.AIS | tr -d '\r')" = \
  $'6\tturbo.ais\t911 Turbo 3.3\tyes' ] || fail "update did not report turbo.ais with its backup"
cmp -s "$game/GAMEDATA/Simulation/AICarData/turbo.OLD" "$work/original/GAMEDATA/Simulation/AICarData/turbo.ais" ||
  fail "the backup is not the original car"
[ "$(run "$cli" restore "$(winpath "$game")" --all | tr -d '\r')" = $'6\tturbo.ais\t911 Turbo 3.3\tno' ] ||
  fail "restore --all did not restore turbo.ais"
diff -r "$game" "$work/original" >/dev/null || fail "after the restore the game differs from the original"

# Every command that README.txt and docs/windows.md show for Windows, as typed
# there, on a demo game where they put it: each must succeed.
windows_md=$(dirname "${BASH_SOURCE[0]}")/../../docs/windows.md
run "$folder/make_demo_game.exe" 'C:\Program Files (x86)\EA GAMES\Porsche' || fail "make_demo_game.exe in C:\Program Files (x86)"
commands=$(
  tr -d '\r' <"$folder/README.txt" | sed -n 's/^  \(quendrix-cli .*\|make_demo_game .*\)$/\1/p'
  grep -E '^quendrix-cli [a-z]+ "C:' "$windows_md"
  grep -o '`make_demo_game\.exe C:[^`]*`' "$windows_md" | tr -d '`'
)
[ "$(wc -l <<<"$commands")" -ge 12 ] || fail "the Windows commands of README.txt and docs/windows.md were not found: $commands"
while IFS= read -r command; do
  # As cmd.exe splits them: a backslash is no escape.
  eval "words=(${command//\\/\\\\})"
  program=${words[0]%.exe}.exe
  status=0
  run "$folder/$program" "${words[@]:1}" </dev/null >"$work/readme.out" 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "the documented \"$command\" exits with $status: $(tr -d '\r' <"$work/readme.out" | head -3)"
done <<<"$commands"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "package zip: passed"
