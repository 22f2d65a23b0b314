#!/bin/sh
# Compiles each header that zelrpcc generated, alone and with the server header, in standard
# C++20 with every warning an error:
#   compile_generated.sh <c++ compiler> <source root> <server header> <client headers...>
set -e
compiler=$1
root=$2
server=$3
shift 3
flags="-std=c++20 -Wall -Wextra -pedantic -Werror -fsyntax-only -I$root -I$root/zelrpc/runtime"
printf '#include "%s"\n' "$server" | "$compiler" $flags -x c++ -
for client in "$@"; do
  printf '#include "%s"\n#include "%s"\n' "$server" "$client" | "$compiler" $flags -x c++ -
done
echo "generated code compiles cleanly with $compiler"
