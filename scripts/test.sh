#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test. The
# build a user makes of the programs alone (default generator, clang++, no tests) is CI's, in
# .ci/run. Ends with the seconds of each phase, one a line, whether the tests passed or not.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# The seconds of each phase and of the whole, printed one a line at the end, also when a phase
# fails (that one is marked).
phases=()
now_us() { local t=${EPOCHREALTIME/[.,]/}; echo "$t"; }
started=$(now_us)
phase_start=$started
seconds_since() {
  local tenths=$((($(now_us) - $1) / 100000))
  printf '%d.%d s' $((tenths / 10)) $((tenths % 10))
}
phase_done() {
  phases+=("$(printf '%-10s' "$1") $(seconds_since "$phase_start")")
  phase_start=$(now_us)
}
current=packages
print_phases() {
  [ -z "$current" ] || phase_done "$current (failed)"
  phases+=("$(printf '%-10s' total) $(seconds_since "$started")")
  local line
  for line in "${phases[@]}"; do echo "test.sh: $line"; done
}
trap print_phases EXIT

. "$root/scripts/setup.sh"
norva_install "${NORVA_PACKAGES[@]}" "${NORVA_TEST_PACKAGES[@]}"
norva_locales
phase_done packages
current=configure

jobs=$(nproc)

build="$root/build-asan"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNORVA_SANITIZE=ON
phase_done configure
current=build
cmake --build "$build" -j "$jobs"
phase_done build
current=ctest
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Qt and the libraries under it keep caches for the life of the process; only those are excused.
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp"
export QT_QPA_PLATFORM=offscreen
cd "$build"
status=0
ctest --output-on-failure -j "$jobs" "$@" || status=$?
phase_done ctest
current=
exit "$status"
