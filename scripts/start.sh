#!/usr/bin/env bash
# Builds Quendrix and starts it in the demo game folder.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
quendrix_install "${quendrix_packages[@]}"
quendrix_configure
quendrix_build
demo="$QUENDRIX_BUILD/demo-game"
"$QUENDRIX_BUILD/demo/make_demo_game" "$demo"
echo "Demo game folder: $demo"
ls "$demo/GAMEDATA/Simulation/AICarData"
