#!/usr/bin/env bash
# The application manifest of each program, read back from the built .exe as
# Windows reads it: resource 1 of type 24. Arguments: the programs; the one
# built as a window (quendrix.exe) carries the DPI entries as well.
set -euo pipefail

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

for exe in "$@"; do
  program=$(basename "$exe")
  names=$(wrestool -l --type=24 "$exe" 2>/dev/null || true)
  [ "$(wc -l <<<"$names")" -eq 1 ] && grep -q -- '--name=1 ' <<<"$names" ||
    { fail "$program: not one manifest, resource 1: $names"; continue; }
  xml=$(wrestool -x --raw --type=24 --name=1 "$exe" | tr -d '\r')
  # One line per element, so that each entry can be looked for whole.
  flat=$(tr '\n' ' ' <<<"$xml" | sed 's/>\s*</>\n</g')
  has() { grep -qE -- "$1" <<<"$flat" || fail "$program: no $2 in its manifest"; }
  grep -q '^<?xml version="1.0" encoding="UTF-8"' <<<"$xml" || fail "$program: the manifest is no UTF-8 XML"
  has '<assemblyIdentity [^>]*name="Quendrix\.'"${program%.exe}"'" [^>]*version="[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+"' \
    "assembly identity with four version numbers"
  has '<requestedExecutionLevel level="asInvoker" uiAccess="false"/>' "asInvoker execution level"
  has '<trustInfo xmlns="urn:schemas-microsoft-com:asm.v3">' "trust information"
  # Vista, 7, 8, 8.1 and 10 (which 11 shares), each once.
  for id in e2011457-1546-43c5-a5fe-008deee3d3f0 35138b9a-5d96-4fbd-8e2d-a2440225f93a \
    4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 1f676c76-80e1-4239-95bb-83d0f6d0da78 \
    8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a; do
    [ "$(grep -c "<supportedOS Id=\"{$id}\"/>" <<<"$flat")" -eq 1 ] || fail "$program: supportedOS $id not once"
  done
  has '<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>' \
    "longPathAware"
  # The classic controls: Common Controls 6 would change the window's look.
  ! grep -qi 'Microsoft.Windows.Common-Controls' <<<"$flat" || fail "$program: depends on Common Controls 6"
  dpi=$(grep -c '<dpiAware' <<<"$flat" || true)
  if [ "$program" = quendrix.exe ]; then
    # It scales itself, per monitor: version 2 where Windows has it, the
    # first version before, and the older entry for 8.1 and 10 before 1607.
    has '<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>' \
      "per-monitor v2 dpiAwareness entry"
    has '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>' \
      "per-monitor dpiAware entry"
    [ "$dpi" -eq 2 ] || fail "$program: $dpi DPI entries, 2 expected"
  else
    [ "$dpi" -eq 0 ] || fail "$program: a console program with a DPI entry"
  fi
  # Well-formed: a manifest Windows cannot parse stops the program from starting.
  python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parseString(sys.stdin.buffer.read())' <<<"$xml" ||
    fail "$program: the manifest is not well-formed XML"
done

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "manifests: passed ($#)"
