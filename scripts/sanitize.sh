#!/usr/bin/env bash
# The Linux build and its whole test suite (ctest) under AddressSanitizer and
# UndefinedBehaviorSanitizer, in build-sanitize/: every finding of either
# ends its test with a failure. Run it on every change to the car rules
# before it lands. ctest arguments may follow (-R PATTERN).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
quendrix_install "${quendrix_packages[@]}" "${quendrix_package_tools[@]}" "${quendrix_test_tools[@]}"
QUENDRIX_BUILD=$QUENDRIX_ROOT/build-sanitize
# Sanitizer flags of our own, in place of the packaging's hardening flags.
CXXFLAGS="-O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined" \
  LDFLAGS="-fsanitize=address,undefined" quendrix_configure
quendrix_build
# The shim tests load a library of their own before the program's
# (LD_PRELOAD), ahead of the sanitizer's run-time, which the sanitizer then
# allows.
export ASAN_OPTIONS=verify_asan_link_order=0:detect_stack_use_after_return=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$QUENDRIX_BUILD"
# Three tests run on the normal build alone: the packaged programs'
# hardening (here the sanitizers' flags stand in for the packaging's); the
# search's bound of 50,000 folders, which a sanitized search does not reach
# within its 2 s; and a car read with every descriptor taken, where the
# sanitizer itself has none left to check a type with and reports a fault
# that is not there.
ctest --output-on-failure --timeout 900 --parallel "$(nproc)" \
  -E '^(package_deb_hardening|Games[.]ManyFoldersEndTheSearchWithTheShallowGamesFoundAndSayHowMany|CarFiles[.]NoDescriptorLeftGivesTooManyOpenFiles)$' "$@"
