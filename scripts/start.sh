#!/usr/bin/env bash
# Builds Quendrix, puts the demo game folder back as new and starts the
# program there, so the open dialog shows the demo's Porsche.exe. Only what it
# starts is built and installed for: GoogleTest and Google Benchmark are
# test.sh's, which builds the tests and benchmarks (they stay configured in
# build/ once it has run).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
quendrix_install "${quendrix_packages[@]}"
quendrix_configure
quendrix_build --target quendrix quendrix-cli make_demo_game
demo="$QUENDRIX_BUILD/demo-game"
"$QUENDRIX_BUILD/demo/make_demo_game" "$demo"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cli="$QUENDRIX_BUILD/cli/quendrix-cli"
  cat <<TEXT
There is no display here (DISPLAY and WAYLAND_DISPLAY are empty), so the
Quendrix window cannot open. The same work is done by quendrix-cli; try it
on the demo game folder:

  $cli list "$demo"
  $cli update "$demo" --mode low carrera.ais
  $cli update "$demo" --mode medium --all
  $cli update "$demo" --mode sabotage spyder.ais turbo.ais
  $cli restore "$demo" carrera.ais
  $cli restore "$demo" --all

Run this script again from a desktop session to get the window.

The demo cars, as the first of these commands lists them:
TEXT
  "$cli" list "$demo"
  exit 0
fi

echo "Demo game folder: $demo (choose Porsche.exe in the dialog)"
cd "$demo"
exec "$QUENDRIX_BUILD/app/quendrix"
