#!/usr/bin/env bash
# The README's first command, scripts/start.sh, on a machine without a display:
# it lists the six demo cars and prints quendrix-cli commands for the demo
# game, each of which must work as printed, in the order printed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

out=$(env -u DISPLAY -u WAYLAND_DISPLAY bash "$root/scripts/start.sh" 2>&1) || fail "start.sh exits with $?"
[ "$(grep -c $'^[0-9]\t[a-z0-9]*\.ais\t' <<<"$out")" -eq 6 ] || fail "start.sh does not list the six demo cars: $out"
commands=$(grep -E '^  /.*/quendrix-cli (list|update|restore) ' <<<"$out" || true)
[ "$(wc -l <<<"$commands")" -ge 6 ] || fail "start.sh prints no quendrix-cli commands: $out"
while IFS= read -r command; do
  bash -c "$command" >/dev/null 2>&1 </dev/null || fail "start.sh's \"${command#  }\" exits with $?"
done <<<"$commands"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "start.sh without a display: passed"
