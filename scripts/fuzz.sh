#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz/) with clang's libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer into build-fuzz/ and runs
# each one asked for, for SECONDS, from its seed corpus. A broken rule or a
# sanitizer's finding stops the target; its input is kept in
# build-fuzz/findings/TARGET/ and the script exits 1.
#   usage: scripts/fuzz.sh TARGET|all SECONDS [PARALLEL]
# PARALLEL targets run at a time (1 unless given), each on one core, at a
# lower priority. The inputs a run adds are kept in build-fuzz/corpus/TARGET/,
# not in the seed corpus of the tree.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
targets_all=(car_folder command_line launcher_files windows_command_line windows1252)
if [ $# -lt 2 ] || ! [[ $2 =~ ^[0-9]+$ ]] || { [ $# -ge 3 ] && ! [[ $3 =~ ^[1-9][0-9]*$ ]]; }; then
  echo "usage: scripts/fuzz.sh TARGET|all SECONDS [PARALLEL]; the targets: ${targets_all[*]}" >&2
  exit 2
fi
if [ "$1" = all ]; then
  targets=("${targets_all[@]}")
elif [[ " ${targets_all[*]} " == *" $1 "* ]]; then
  targets=("$1")
else
  echo "fuzz.sh: no target $1; the targets: ${targets_all[*]}" >&2
  exit 2
fi
seconds=$2
parallel=${3:-1}

quendrix_install "${quendrix_packages[@]}" "${quendrix_fuzz_tools[@]}"
fuzz_build=$QUENDRIX_ROOT/build-fuzz
# Sanitizer flags of our own, in place of the packaging's hardening flags.
CXX=clang++-14 CXXFLAGS="-O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
  LDFLAGS="-fsanitize=address,undefined" \
  cmake -S "$QUENDRIX_ROOT" -B "$fuzz_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENDRIX_WINDOW=OFF \
  -DQUENDRIX_BENCH=OFF -DQUENDRIX_FUZZ=ON >/dev/null
cmake --build "$fuzz_build" --parallel "$(nproc)" --target "${targets[@]/#/fuzz_}"

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_target() {
  local target=$1 work findings temp status=0
  work=$fuzz_build/corpus/$target
  findings=$fuzz_build/findings/$target
  mkdir -p "$work" "$findings"
  # The car folders are made and synced by the thousand: in memory where
  # the machine has a tmpfs.
  temp=$(mktemp -d "$( [ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/quendrix-fuzz-XXXXXX")
  TMPDIR=$temp nice -n 10 "$fuzz_build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=20 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" \
    "$work" "$QUENDRIX_ROOT/tests/fuzz/corpus/$target" >"$findings/log.txt" 2>&1 || status=$?
  rm -rf "$temp"
  if [ "$status" -eq 0 ]; then
    echo "$target: $(grep -E '^stat::number_of_executed_units' "$findings/log.txt" | awk '{print $2}') runs in ${seconds} s, every rule held"
  else
    echo "$target: FAILED (exit $status): $(grep -m1 -E 'broken rule|ERROR: |runtime error' "$findings/log.txt" || echo see the log)"
    echo "    the log: $findings/log.txt; the input: $(ls -t "$findings" | grep -v log.txt | head -1)"
  fi
  return "$status"
}

failed=0
pids=()
for target in "${targets[@]}"; do
  run_target "$target" &
  pids+=($!)
  if [ "${#pids[@]}" -ge "$parallel" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
exit "$failed"
