#!/usr/bin/env bash
# Power losses of a kept object base, STATES times (default 1000): a workload of two sessions is
# run once with a copy of its files after every call and at every sync; each state rebuilds the
# files, page by page, as a mix of their last synced and latest contents (names whose directory
# was not synced there or not) and opens them, which must give every flushed change (inside the
# create: an empty base, or a create that succeeds). Builds the test with the sanitizers in
# build-asan when needed; prints the states and the failures.
#   scripts/objbase_powerloss.sh [STATES]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
states=${1:-1000}
if [ $# -gt 1 ] || ! [[ $states =~ ^[0-9]+$ ]] || [ "$states" -lt 1 ]; then
  echo "$(basename "$0"): a positive number of states is the only argument, not: $*" >&2
  exit 2
fi
build="$root/build-asan"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNORVA_SANITIZE=ON
fi
cmake --build "$build" --target objbase_tests -j "$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp"
NORVA_POWER_STATES="$states" "$build/tests/objbase/objbase_tests" \
  --gtest_filter="PowerLossTest.*"
