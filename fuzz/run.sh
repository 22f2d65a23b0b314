#!/usr/bin/env bash
# Builds the parameter-file reader with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/, then fuzzes it for the given number of seconds
# (default 600) from the test fixtures. Needs Debian's clang.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
build="$root/build-fuzz"
flags="-g -O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" > /dev/null
cmake --build "$build" --target norva_session -j 4
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root" "$root/fuzz/par_fuzz.cpp" \
  "$build/session/libnorva_session.a" "$build/edigeo/libnorva_edigeo.a" \
  "$build/objbase/libnorva_objbase.a" -o "$build/par_fuzz"
corpus="$build/par_corpus"
mkdir -p "$corpus"
cp "$root"/tests/data/session/par/*.par "$corpus/"
cd "$build"
"$build/par_fuzz" -max_total_time="$seconds" -dict="$root/fuzz/par.dict" -max_len=4096 \
  -timeout=10 "$corpus"
