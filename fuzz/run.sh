#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# in build-fuzz/, then fuzzes one of them for the given number of seconds (default 600) from the
# test fixtures: "par" (the parameter-file reader, default) or "fed" (the FED reader).
# Needs Debian's clang. Usage: fuzz/run.sh [par|fed] [seconds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:-par}
seconds=${2:-600}
build="$root/build-fuzz"
flags="-g -O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" > /dev/null
cmake --build "$build" --target norva_session -j 4
for name in par fed; do
  clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root" "$root/fuzz/${name}_fuzz.cpp" \
    "$build/session/libnorva_session.a" "$build/edigeo/libnorva_edigeo.a" \
    "$build/objbase/libnorva_objbase.a" -o "$build/${name}_fuzz"
done
corpus="$build/${target}_corpus"
mkdir -p "$corpus"
options=()
case "$target" in
  par)
    cp "$root"/tests/data/session/par/*.par "$corpus/"
    options+=(-dict="$root/fuzz/par.dict")
    ;;
  fed)
    cp "$root"/tests/data/session/fed/*.{ASC,RLT,TOP} "$corpus/"
    ;;
  *)
    echo "unknown fuzz target: $target" >&2
    exit 2
    ;;
esac
cd "$build"
"$build/${target}_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=10 "${options[@]}" \
  "$corpus"
