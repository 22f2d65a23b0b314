#!/usr/bin/env bash
# Reads every source of each merged test program as one unit (syntax only), so that two files or
# helper headers of a program that give one name two meanings fail to compile, rather than
# linking one of them silently into files compiled in other units. Run after adding test files
# or helper headers, on a configured build folder (default build-asan); prints each program and
# ends non-zero naming those that fail, with the compiler's messages in <build>/test-names/.
#   scripts/test-names.sh [BUILD]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-asan}" && pwd)
out="$build/test-names"
mkdir -p "$out"
cd "$build"
# The precompiled headers the units are compiled with.
ninja norva_test_pch norva_test_qt_pch > /dev/null
failed=()
for dir in tests/*/CMakeFiles/*.dir; do
  [ -d "$dir/Unity" ] || continue
  program=$(basename "$dir" .dir)
  unit="$out/$program.cxx"
  cat "$dir"/Unity/unity_*_cxx.cxx | grep '^#include' > "$unit"
  # A folder left by an earlier layout, of a program no longer merged, has no such step.
  command=$(ninja -t commands "$program" 2> /dev/null | grep -m1 'unity_0_cxx\.cxx\.o -c ') || continue
  command=${command#ccache }
  command=$(sed -E 's/ -MD -MT [^ ]+ -MF [^ ]+//; s/ -o [^ ]+ -c [^ ]+$//' <<< "$command")
  if eval "$command -fsyntax-only -c '$unit'" > "$out/$program.log" 2>&1; then
    echo "$program: each name once"
  else
    echo "$program: names given twice, see $out/$program.log"
    failed+=("$program")
  fi
done
[ ${#failed[@]} -eq 0 ] || { echo "test-names.sh: ${failed[*]}" >&2; exit 1; }
