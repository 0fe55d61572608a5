#!/usr/bin/env bash
# The packages for players are the same bytes whoever builds them: the source
# is packaged by scripts/package.sh in its own folder and again from a copy
# in another folder (another path, another length) some minutes later, with
# the same SOURCE_DATE_EPOCH, the last commit's. The .deb, its debugging
# symbols, the 64-bit zip and its programs must be byte for byte the same.
# (The second build leaves out the 32-bit zip, made by the same rules with
# the other mingw-w64 compiler, to keep the test command's time down.) Then the
# .deb from dpkg-buildpackage gets the checks of the CPack one, and the two
# must hold the same files.
# Argument: the Linux build folder whose CPack package is compared.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null ||
    dpkg-parsechangelog -l "$root/debian/changelog" -STimestamp)
fi
export SOURCE_DATE_EPOCH

first=$root/build-packages
start=$(date +%s)
QUENDRIX_PACKAGES=$first bash "$root/scripts/package.sh"
echo "First package build: $(($(date +%s) - start)) s"

# The copy: the same files, elsewhere; the mingw libjpeg, an input built from
# Debian's source package, is taken along rather than fetched again.
copy=$work/another/folder/quendrix
mkdir -p "$copy"
tar -C "$root" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$copy" -xf -
[ ! -d "$root/build-libjpeg" ] || cp -a "$root/build-libjpeg" "$copy/"
start=$(date +%s)
QUENDRIX_PACKAGES=$copy/build-packages QUENDRIX_PACKAGE_ARCHS=x86_64 bash "$copy/scripts/package.sh"
echo "Second package build: $(($(date +%s) - start)) s"
second=$copy/build-packages

# As docs/install-and-packages.md tells a user to check a download.
(cd "$first" && sha256sum -c --ignore-missing SHA256SUMS) || fail "SHA256SUMS does not match the packages"
grep -vF win32 "$first/SHA256SUMS" | diff - "$second/SHA256SUMS" || fail "the packages' checksums differ between the two builds"
while read -r _ name; do
  cmp "$first/$name" "$second/$name" || fail "$name differs between the two builds"
done <"$second/SHA256SUMS"
grep -q '_amd64\.deb$' "$first/SHA256SUMS" && grep -q 'dbgsym' "$first/SHA256SUMS" &&
  grep -q 'win64\.zip$' "$first/SHA256SUMS" && grep -q 'win32\.zip$' "$first/SHA256SUMS" ||
  fail "SHA256SUMS lacks a package: $(cat "$first/SHA256SUMS")"
for arch in win64; do
  for program in app/quendrix.exe cli/quendrix-cli.exe demo/make_demo_game.exe; do
    cmp "$first/$arch/$program" "$second/$arch/$program" || fail "$arch/$program differs between the two builds"
  done
done

# The .deb that players get, checked as the CPack one is.
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -SVersion)
deb=$first/quendrix_${version}_amd64.deb
[ -f "$deb" ] || { echo "FAIL: package.sh made no $deb" >&2; exit 1; }
for check in contents hardening lintian metadata manuals completion; do
  bash "$root/tests/packaging/DebChecks.sh" "$check" "$deb" "${version%-*}" "$build/demo/make_demo_game" ||
    fail "the dpkg-buildpackage package fails its $check check"
done
# The quick CPack package holds the same files.
cpack_deb=$build/packages/quendrix_${version}_amd64.deb
if [ -f "$cpack_deb" ]; then
  # The root folder's own entry, which dpkg-deb writes and CPack does not, aside.
  diff <(dpkg-deb -c "$deb" | awk '$6 != "./" {print $6}' | sort) \
       <(dpkg-deb -c "$cpack_deb" | awk '$6 != "./" {print $6}' | sort) ||
    fail "the CPack package and the dpkg-buildpackage package hold other files"
else
  fail "no CPack package $cpack_deb to compare with (ctest's package_deb makes it)"
fi

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "packages reproducible: passed"
