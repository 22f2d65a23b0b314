#!/usr/bin/env bash
# Kills a kept object base at random moments, TRIALS times (default 1000): a child process
# writes to the base with flushes until it is sent SIGKILL, then the base is reopened and must
# open, read back everything flushed and pass a full check of its links. Builds the test with
# the sanitizers in build-asan when needed; prints the trials and the failures, and keeps the
# files of a failed trial as the kill left them.
#   scripts/objbase_kill.sh [TRIALS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
trials=${1:-1000}
if [ $# -gt 1 ] || ! [[ $trials =~ ^[0-9]+$ ]] || [ "$trials" -lt 1 ]; then
  echo "$(basename "$0"): a positive number of trials is the only argument, not: $*" >&2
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
scratch=$(mktemp -d)
cd "$scratch"
if ! NORVA_KILL_TRIALS="$trials" TMPDIR="$scratch" "$build/tests/objbase/objbase_tests" \
  --gtest_filter="KillTest.*:*/KillStepsTest.*"; then
  echo "the files of each failed trial, as the kill left them: $scratch/objbase-killed-*" >&2
  exit 1
fi
rm -rf "$scratch"
