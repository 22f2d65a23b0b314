#!/bin/sh
# Compiles each header that zelrpcc generated, alone and with the server header, in standard
# C++20 with every warning an error:
#   compile_generated.sh <c++ compiler> <source root> <server header> <client headers...>
# The compilations run side by side; each one's messages are printed whole, and any failure
# fails the test.
set -e
compiler=$1
root=$2
server=$3
shift 3
flags="-std=c++20 -Wall -Wextra -pedantic -Werror -fsyntax-only -I$root -I$root/zelrpc/runtime"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
printf '#include "%s"\n' "$server" >"$out/0.cpp"
n=0
for client in "$@"; do
  n=$((n + 1))
  printf '#include "%s"\n#include "%s"\n' "$server" "$client" >"$out/$n.cpp"
done
pids=""
for i in $(seq 0 "$n"); do
  "$compiler" $flags -x c++ "$out/$i.cpp" >"$out/$i.log" 2>&1 &
  pids="$pids $!"
done
failed=0
i=0
for pid in $pids; do
  wait "$pid" || failed=1
  cat "$out/$i.log"
  i=$((i + 1))
done
[ "$failed" = 0 ] || { echo "generated code does not compile cleanly with $compiler"; exit 1; }
echo "generated code compiles cleanly with $compiler"
