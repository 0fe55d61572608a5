#!/usr/bin/env bash
# Checks of the Debian package, unpacked into a temporary root with dpkg-deb -x.
# Arguments: CHECK DEB VERSION MAKE_DEMO_GAME, where CHECK is one of
#   contents    the file list, the control fields, the programs run as installed
#   hardening   hardening-check passes every check on both programs
#   lintian     Debian's package checker, pedantic: no error, warning or pedantic note
#   metadata    the desktop entry and the AppStream metainfo
#   manuals     both manual pages render without warnings and cover the calls
#   completion  the bash completion on a game folder
#   install     a real install, only where asked for (never in CI); exit
#               status 77, which ctest shows as skipped, otherwise
set -euo pipefail

check=$1 deb=$2 version=$3 make_demo_game=$4
[ -f "$deb" ] || { echo "FAIL: no package $deb" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
dpkg-deb -x "$deb" "$root"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
finish() {
  [ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
  echo "package $check: passed"
}

check_contents() {
  local expected=(
    usr/bin/quendrix
    usr/bin/quendrix-cli
    usr/share/applications/quendrix.desktop
    usr/share/bash-completion/completions/quendrix-cli
    usr/share/doc/quendrix/changelog.Debian.gz
    usr/share/doc/quendrix/changelog.gz
    usr/share/doc/quendrix/copyright
    usr/share/lintian/overrides/quendrix
  )
  local size
  for size in 16 22 24 32 48 64 128 256; do
    expected+=("usr/share/icons/hicolor/${size}x$size/apps/quendrix.png")
  done
  expected+=(usr/share/icons/hicolor/scalable/apps/quendrix.svg)
  expected+=(
    usr/share/man/man1/quendrix-cli.1.gz
    usr/share/man/man1/quendrix.1.gz
    usr/share/metainfo/quendrix.metainfo.xml
  )
  diff <(printf '%s\n' "${expected[@]}" | LC_ALL=C sort) \
       <(cd "$root" && find . ! -type d -printf '%P\n' | LC_ALL=C sort) >"$work/list.diff" ||
    fail "the package's files are not the expected ones (< missing, > extra):
$(cat "$work/list.diff")"
  [ -z "$(cd "$root" && find . ! -type d ! -type f -printf '%P\n')" ] || fail "the package holds links or other non-files"

  local revision
  revision=$(dpkg-parsechangelog -l "$(dirname "${BASH_SOURCE[0]}")/../../debian/changelog" -SVersion)
  [ "$(basename "$deb")" = "quendrix_${revision}_amd64.deb" ] || fail "the package is named $(basename "$deb")"
  [ "$(dpkg-deb -f "$deb" Package)" = quendrix ] || fail "Package is $(dpkg-deb -f "$deb" Package)"
  [ "$(dpkg-deb -f "$deb" Version)" = "$revision" ] || fail "Version is $(dpkg-deb -f "$deb" Version), not $revision"
  [ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "Architecture is $(dpkg-deb -f "$deb" Architecture)"
  # The libraries as dpkg-shlibdeps found them, and what it cannot see.
  local depends dep
  depends=$(dpkg-deb -f "$deb" Depends)
  for dep in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libjpeg62-turbo \
             qt6-qpa-plugins fonts-liberation fonts-spleen fonts-dejavu-core; do
    tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//' | grep -qxF "$dep" || fail "Depends lacks $dep: $depends"
  done
  # The copyright file in Debian's machine-readable form, with the licence.
  local copyright=$root/usr/share/doc/quendrix/copyright
  head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
  grep -q "^Copyright: [0-9]* The Quendrix developers" "$copyright" || fail "the copyright file has no copyright line"
  grep -q "^ Permission is hereby granted, free of charge" "$copyright" || fail "the copyright file is not the MIT licence"
  zcat "$root/usr/share/doc/quendrix/changelog.gz" | head -1 | grep -q "^quendrix ($version) " ||
    fail "the changelog's first entry is not for $version"
  zcat "$root/usr/share/doc/quendrix/changelog.Debian.gz" | head -1 | grep -q "^quendrix ($version-[0-9]*) " ||
    fail "the Debian changelog's first entry is not for $version"

  # The programs find their libraries where the system keeps them, not in a
  # build folder, and carry no debugging symbols.
  local program
  for program in quendrix quendrix-cli; do
    local libraries
    libraries=$(ldd "$root/usr/bin/$program")
    ! grep -q "not found" <<<"$libraries" || fail "$program: $(grep "not found" <<<"$libraries")"
    ! grep -q "$root\|/build" <<<"$libraries" || fail "$program loads a library outside the system's folders"
    ! readelf -d "$root/usr/bin/$program" | grep -Eq 'RPATH|RUNPATH' || fail "$program has a run path"
    ! readelf -S "$root/usr/bin/$program" | grep -q '\.debug_' || fail "$program is not stripped"
  done

  local cli=$root/usr/bin/quendrix-cli
  [ "$("$cli" --version)" = "quendrix-cli $version" ] || fail "--version prints \"$("$cli" --version)\""
  # The window's --version and --help answer without a display.
  local out status
  status=0
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/quendrix" --version 2>&1) || status=$?
  [ "$status" -eq 0 ] && [ "$out" = "quendrix $version" ] || fail "quendrix --version: status $status, \"$out\""
  status=0
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/quendrix" --help 2>&1) || status=$?
  [ "$status" -eq 0 ] && grep -q '^usage: quendrix \[--help | --version | GAME\]$' <<<"$out" ||
    fail "quendrix --help: status $status, \"$out\""

  # The demo game, as a player would try it: list, update, restore.
  local game=$work/demo
  "$make_demo_game" "$game"
  cp -a "$game" "$work/original"
  local cars=GAMEDATA/Simulation/AICarData
  "$cli" list "$game" >"$work/list" || fail "list failed"
  [ "$(wc -l <"$work/list")" -eq 6 ] || fail "list shows $(wc -l <"$work/list") cars, not 6"
  grep -qx $'2\tcarrera.ais\tCarrera 2.7 RS\tno' "$work/list" || fail "list lacks carrera.ais: $(cat "$work/list")"
  [ "$("$cli" update "$game" --mode low carrera.ais)" = $'2\tcarrera.ais\tCarrera 2.7 RS\tyes' ] ||
    fail "update did not report carrera.ais with its backup"
  cmp -s "$game/$cars/carrera.OLD" "$work/original/$cars/carrera.ais" || fail "the backup is not the original car"
  ! cmp -s "$game/$cars/carrera.ais" "$work/original/$cars/carrera.ais" || fail "update left the car as it was"
  [ "$("$cli" restore "$game" --all)" = $'2\tcarrera.ais\tCarrera 2.7 RS\tno' ] || fail "restore --all did not restore carrera.ais"
  diff -r "$game" "$work/original" >/dev/null || fail "after the restore the game differs from the original"
}

check_hardening() {
  # Every check of hardening-check, control-flow and stack-clash protection
  # among them (Debian 12's own flags leave those two out).
  local program
  for program in quendrix quendrix-cli; do
    hardening-check "$root/usr/bin/$program" >"$work/hardening" 2>&1 ||
      fail "hardening-check $program: $(grep -v ': yes' "$work/hardening")"
    for feature in 'Stack protected' 'Control flow integrity' 'Immediate binding' 'Position Independent Executable'; do
      grep -q "^ $feature: yes" "$work/hardening" || fail "$program: $(grep "$feature" "$work/hardening")"
    done
    # Its probe sequence shows only in a function with a frame of 4 KB or
    # more; without one hardening-check says "unknown", its pass.
    grep -Eq '^ Stack clash protection: (yes|unknown, no -fstack-clash-protection instructions found)' \
      "$work/hardening" || fail "$program: $(grep 'Stack clash' "$work/hardening")"
  done
}

check_lintian() {
  # Lintian warns when run as root; that line is not about the package.
  local status=0
  lintian --pedantic --fail-on error,warning,pedantic --display-level '>=pedantic' "$deb" >"$work/lintian" 2>&1 || status=$?
  grep -v 'running with root privileges is not recommended' "$work/lintian" || true
  [ "$status" -eq 0 ] || fail "lintian found errors or warnings"
}

check_metadata() {
  desktop-file-validate "$root/usr/share/applications/quendrix.desktop" || fail "desktop-file-validate"
  local desktop=$root/usr/share/applications/quendrix.desktop
  grep -qx 'Exec=quendrix' "$desktop" || fail "the desktop entry does not start quendrix"
  grep -qx 'Icon=quendrix' "$desktop" || fail "the desktop entry does not name the icon"
  grep -qx 'Terminal=false' "$desktop" || fail "the desktop entry asks for a terminal"
  grep -Eq '^Categories=(.*;)?Game;' "$desktop" || fail "the desktop entry is not in the category Game"
  # The component is named after the desktop entry, quendrix.desktop, rather
  # than after a domain the project does not have.
  local metainfo=$root/usr/share/metainfo/quendrix.metainfo.xml
  appstreamcli validate --pedantic --no-net --override=cid-desktopapp-is-not-rdns=info "$metainfo" ||
    fail "appstreamcli validate"
  grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"
  grep -q '<developer_name>The Quendrix developers</developer_name>' "$metainfo" || fail "the metainfo names no developer"
  # No screenshot until the project has a real address for one.
  ! grep -q '<screenshot' "$metainfo" || fail "the metainfo has a screenshot: $(grep '<image>' "$metainfo")"
  grep -q '<icon type="stock">quendrix</icon>' "$metainfo" || fail "the metainfo names no icon"
  grep -q '^<svg xmlns="http://www.w3.org/2000/svg"' "$root/usr/share/icons/hicolor/scalable/apps/quendrix.svg" ||
    fail "the scalable icon is no SVG"
}

check_manuals() {
  local page
  for page in quendrix quendrix-cli; do
    MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" \
      >"$work/$page.txt" 2>"$work/$page.err" || fail "man could not render $page(1)"
    [ ! -s "$work/$page.err" ] || fail "man warns about $page(1): $(cat "$work/$page.err")"
    grep -q "^NAME" "$work/$page.txt" || fail "$page(1) has no NAME section"
    grep -q "OLD" "$work/$page.txt" || fail "$page(1) does not tell the backup rule"
  done
  for page in quendrix quendrix-cli; do
    tail -n 1 "$work/$page.txt" | grep -q "^Quendrix $version " || fail "$page(1) has no version in its footer"
  done
  # The lists of states, modes and fields keep their hanging indent when an
  # entry wraps: a line at the terms' indent is a term.
  local stray
  stray=$(sed -n '/^ *original$/,/^ *Nothing is written/p; /^ *low$/,/^ *--all$/p; /^ *ROW$/,/^ *A control character/p' \
    "$work/quendrix-cli.txt" | grep -E '^ {11}[^ ]' |
    grep -vxE ' {11}(original|unchanged|low, medium, sabotage|low without backup, medium without backup, sabotage without backup|other|backup unreadable \(TEXT\), car unreadable \(TEXT\)|backup too short|backup is not a plain file|two backups differ in letter case only|is a backup \(NAME\)|low|medium|sabotage|ROW|FILE|NAME|BACKUP|Nothing is written.*)' || true)
  [ -z "$stray" ] || fail "quendrix-cli(1): list lines that lost their indent: $stray"
  sed -n '/^ENVIRONMENT/,/^[A-Z]/p' "$work/quendrix-cli.txt" | grep -q '^ *WINEPREFIX$' ||
    fail "quendrix-cli(1) has no ENVIRONMENT section with WINEPREFIX"
  sed -n '/^ENVIRONMENT/,/^[A-Z]/p' "$work/quendrix-cli.txt" | grep -q '^ *HOME$' ||
    fail "quendrix-cli(1) does not tell that games reads HOME"
  for word in '-h, --help' '--version' 'carrera.ais: not changed' 'low speed driving + medium speed'; do
    grep -qe "$word" "$work/quendrix.txt" || fail "quendrix(1) does not mention $word"
  done
  # Every command, option and exit status of quendrix-cli.
  local word
  for word in list status update restore games help --mode low medium sabotage --all '-h, --help' --version \
              'EXIT STATUS' BACKUPS; do
    grep -qe "$word" "$work/quendrix-cli.txt" || fail "quendrix-cli(1) does not mention $word"
  done
  grep -qx ' *--' "$work/quendrix-cli.txt" || fail "quendrix-cli(1) does not tell the option --"
  for word in "Everything was done" "Some car failed" "A wrong call"; do
    grep -q "$word" "$work/quendrix-cli.txt" || fail "quendrix-cli(1) does not give the exit status \"$word\""
  done
  # And what quendrix-cli's own help names, so the two cannot drift apart.
  local cli=$root/usr/bin/quendrix-cli
  for word in $({ "$cli" --help; "$cli" update --help; } | grep -oE -- '--[a-z]+' | sort -u); do
    grep -qe "$word" "$work/quendrix-cli.txt" || fail "quendrix-cli(1) lacks $word, which --help names"
  done
}

check_completion() {
  local game=$work/Game
  "$make_demo_game" "$game"
  # A game copied from Windows: folders and car files in other letter cases.
  mv "$game/GAMEDATA" "$game/GameData"
  mv "$game/GameData/Simulation/AICarData/turbo.ais" "$game/GameData/Simulation/AICarData/TURBO.AIS"
  touch "$game/GameData/Simulation/AICarData/carrera.OLD"
  local library=/usr/share/bash-completion/bash_completion
  [ -f "$library" ] || { fail "the bash-completion package is not installed"; return; }
  bash -c '
    source "$3"
    set -u
    source "$1"
    game=$2
    failures=0
    # expect "EXPECTED REPLIES" WORD...: completes the last word.
    expect() {
      local expected=$1
      shift
      COMP_WORDS=("$@")
      COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
      COMP_LINE="$*"
      COMP_POINT=${#COMP_LINE}
      COMPREPLY=()
      _quendrix_cli 2>/dev/null
      local got
      got=$(printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | tr "\n" " ")
      if [ "${got% }" != "$expected" ]; then
        echo "FAIL: completing \"$*\" gave \"${got% }\", not \"$expected\"" >&2
        failures=$((failures + 1))
      fi
    }
    complete -p quendrix-cli | grep -q "_quendrix_cli" || { echo "FAIL: no completion for quendrix-cli" >&2; exit 1; }
    expect "--help --version games help list restore status update" quendrix-cli ""
    expect "update" quendrix-cli up
    expect "low medium sabotage" quendrix-cli update "$game" --mode ""
    expect "sabotage" quendrix-cli update "$game" --mode s
    expect "-- --all --help --mode" quendrix-cli update "$game" --
    expect "-- --all --help" quendrix-cli restore "$game" -
    expect "TURBO.AIS boxster.ais carrera.ais gt1.ais speedster.ais spyder.ais" \
      quendrix-cli update "$game" --mode low ""
    expect "TURBO.AIS" quendrix-cli restore "$game/Porsche.exe" t
    expect "carrera.ais" quendrix-cli restore --all "$game" C
    expect "speedster.ais spyder.ais" quendrix-cli update --mode low "$game" carrera.ais sp
    expect "games list restore status update" quendrix-cli help ""
    expect "carrera.ais" quendrix-cli status "$game" ca
    expect "" quendrix-cli games ""
    expect "" quendrix-cli list "$game" ""
    expect "$game/Porsche.exe" quendrix-cli list "$game/Porsche.e"
    exit $((failures > 0))
  ' completion "$root/usr/share/bash-completion/completions/quendrix-cli" "$game" "$library" || fail "bash completion"

  # As typed on a terminal: a game folder with a space, --mode=VALUE.
  mkdir "$work/typed"
  "$make_demo_game" "$work/typed/My Game"
  python3 "$(dirname "${BASH_SOURCE[0]}")/CompleteInBash.py" "$library" \
    "$root/usr/share/bash-completion/completions/quendrix-cli" "$work/typed" ||
    fail "bash completion typed in an interactive bash"
}

check_install() {
  if [ "${CI:-}" = true ]; then
    echo "Skipping the real install of $deb: CI=true (it would change the machine the tests run on)."
    exit 77
  fi
  if [ "${QUENDRIX_INSTALL_DEB:-}" != 1 ]; then
    echo "Skipping the real install of $deb: it changes this machine; QUENDRIX_INSTALL_DEB=1 asks for it."
    exit 77
  fi
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -q "$deb" || fail "apt install"
  [ "$(quendrix-cli --version)" = "quendrix-cli $version" ] || fail "the installed quendrix-cli"
  man -w quendrix-cli >/dev/null || fail "man quendrix-cli finds no page"
}

"check_$check"
finish
