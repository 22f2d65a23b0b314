#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# in build-fuzz/, then fuzzes one of them for the given number of seconds (default 600) from a
# seed corpus of test fixtures (or files this script writes):
#   par    the parameter-file reader (default)     fed    the FED reader
#   tiff   the image tool's TIFF reader and LZW    idl    zelrpcc's parser and both back ends
#   qcp    the cache server's ".qcp" reader        words  the word-message and RPC wire readers
#   base   the object base over patched files and journals of a small base (open, replay,
#          walk, change, close)
#   dispatch  the cache server's request handlers, every code 0 to 255, over a session logged in
#          to the upstream stand-in in-process
#   serve  the RPC dispatcher under scripts of many clients connecting, sending, announcing long
#          texts, reading part of their replies or none, and leaving
# Needs Debian's clang (and tiffcp from libtiff-tools for more TIFF seeds, when installed).
# Usage: fuzz/run.sh [par|fed|tiff|idl|qcp|words|base|dispatch|serve] [seconds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:-par}
seconds=${2:-600}
build="$root/build-fuzz"
flags="-g -O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"

# The libraries each target links, most dependent first.
case "$target" in
  par | fed) libraries=(session/norva_session fed/norva_fed edigeo/norva_edigeo
    objbase/norva_objbase platform/norva_platform) ;;
  tiff) libraries=(imcod/norva_imcod) ;;
  base) libraries=(objbase/norva_objbase) ;;
  idl) libraries=(zelrpc/compiler/norva_zelrpc_compiler zelrpc/runtime/norva_zelrpc_runtime platform/norva_platform) ;;
  qcp) libraries=(cache/norva_cache platform/norva_platform) ;;
  dispatch)
    libraries=(cache/norva_cache platform/upstream/norva_upstream platform/norva_platform)
    system_libraries=(-lsqlite3)
    ;;
  serve) libraries=(zelrpc/runtime/norva_zelrpc_runtime platform/norva_platform) ;;
  words)
    libraries=(cache/norva_cache zelrpc/daemon/norva_zelrpc_daemon
      zelrpc/runtime/norva_zelrpc_runtime platform/norva_platform)
    ;;
  *)
    echo "unknown fuzz target: $target" >&2
    exit 2
    ;;
esac

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" > /dev/null
archives=()
for library in "${libraries[@]}"; do
  cmake --build "$build" --target "${library##*/}" -j 4
  archives+=("$build/$(dirname "$library")/lib${library##*/}.a")
done
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root" "$root/fuzz/${target}_fuzz.cpp" "${archives[@]}" ${system_libraries[@]+"${system_libraries[@]}"} \
  -lpthread -o "$build/${target}_fuzz"

corpus="$build/${target}_corpus"
mkdir -p "$corpus"
options=()
case "$target" in
  par)
    cp "$root"/tests/data/session/par/*.par "$corpus/"
    options+=(-dict="$root/fuzz/par.dict")
    ;;
  fed)
    cp "$root"/tests/data/fed/*.{ASC,RLT,TOP} "$corpus/"
    # The scanner must stay linear on long lines and texts: give it room for them from the start.
    max_len=1048576
    options+=(-len_control=0)
    ;;
  tiff)
    cp "$root"/tests/data/imcod/*.tif "$corpus/"
    if command -v tiffcp > /dev/null; then
      # The fixtures again in the other forms the reader meets: uncompressed, LZW with
      # horizontal differencing, tiled, big-endian, and two directories in one file.
      for source in "$root"/tests/data/imcod/*.tif; do
        name=$(basename "$source" .tif)
        tiffcp -c none "$source" "$corpus/${name}_none.tif"
        tiffcp -c lzw:2 "$source" "$corpus/${name}_pred.tif"
        tiffcp -c lzw -t -w 16 -l 16 "$source" "$corpus/${name}_tiled.tif"
        tiffcp -c none -B "$source" "$corpus/${name}_big.tif"
        tiffcp -c lzw -r 3 "$source" "$source" "$corpus/${name}_two.tif"
      done
    fi
    ;;
  idl)
    cp "$root"/tests/data/zelrpc/*.idl "$corpus/"
    options+=(-dict="$root/fuzz/idl.dict" -close_fd_mask=2)
    ;;
  qcp)
    # Every keyword in both spellings, in mixed case and spacing, and readings cut short.
    printf 'CLASS 1 2\nclasse 10 -20\r\nPsName 5 PsNom +6\n' > "$corpus/ranges.qcp"
    printf 'PsFather 1\tpspere 2 PsSon 3 PsFils 4 PsRelation 5\n' > "$corpus/family.qcp"
    printf 'PsComponent 2147483647 PsComposant -2147483648 PsDatabase 0 PsBase 9\n' > "$corpus/bounds.qcp"
    printf 'class 3\nPsName x 4\n' > "$corpus/short.qcp"
    ;;
  words)
    # The first byte picks the reader, the rest is what the peer sent.
    printf '\x00\x03\x00\x00\x00\x01\x00\x00\x00\x02\x00\x00\x00' > "$corpus/framed.bin"
    printf '\x01\x00\x00\x00\x02\x00\x00\x00\x03' > "$corpus/login.bin"
    printf '\x02\x00\x00\x00\x05hello\xff\xff\xff\xff\x00\x00\x00\x07' > "$corpus/answer.bin"
    printf '\x03\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00\x01s\xff\xff\xff\xff\x00\x00\x00\x05\x00\x00\x00\x00\x00\x00\x00\x01h' > "$corpus/hosts.bin"
    printf '\x04\x00\x00\x00\x02\x00\x00\x00\x01a\x00\x00\x00\x02bc' > "$corpus/texts.bin"
    printf '\x05\x00\x00\x00\x03\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c' > "$corpus/values.bin"
    printf '\x06\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x01x\x00\x00\x00\x01\x00\x00\x00\x02' > "$corpus/request.bin"
    ;;
  serve)
    # Scripts: op = byte % 8 (0 connect, 1 raw bytes, 2 a procedure and a text length, 3 bulk
    # bytes, 4 read, 5 leave, 6 shut sending, 7 pause), each followed by its client and values.
    printf '\x00\x02\x00\x00\x00\x00\x01\x07\x00\x40\x04\x00\x00' > "$corpus/nop.bin"
    printf '\x00\x02\x00\x01\x00\x02\x01\x03\x00\x01\x07\x80\x04\x00\x00' > "$corpus/echo.bin"
    printf '\x00\x00\x02\x00\x02\x00\x10\x01\x07\xff\x04\x01\x03\x07\xff\x05\x00' > "$corpus/long.bin"
    printf '\x00\x00\x00\x00\x00\x02\x03\x01\x40\x01\x03\x03\x80\x07\xff\x06\x04\x05\x02' > "$corpus/bound.bin"
    ;;
  dispatch)
    # A read of each kind on the seeded objects, a change and its commit, and request 73 without
    # names.
    printf '\x26\x02\x02\x00\x10\x00\x00\x00\x00\x00' > "$corpus/type.bin"
    printf '\x20\x03\x02\x00\x10\x00\x01\x00\x00\x00\x0a\x00\x00\x00' > "$corpus/values.bin"
    printf '\x01\x03\x02\x00\x10\x00\x01\x00\x00\x00\x09\x00\x00\x00\x65\x00' > "$corpus/commit.bin"
    printf '\x49\x03\x05\x00\x00\x00\x05\x00\x00\x00\x00\x00\x00\x00' > "$corpus/names73.bin"
    printf '\x3e\x04\x02\x00\x10\x00\x01\x00\x00\x00\x10\x00\x00\x00\x00\x00\x00\x00' > "$corpus/contents.bin"
    ;;
  base)
    # No patch (the sound base), a header cut short, headers of the name index and NAME.DIR
    # overwritten, and a relation list's page overwritten.
    printf '' > "$corpus/sound.bin"
    printf '\x06\x28\x00\x00' > "$corpus/short_dir.bin"
    printf '\x01\x00\x00\x00\x0e\x14\x00\x00\x00\x05\x00\x00\x00\x00\x00\x05\x00\x00\x00' > "$corpus/nom_header.bin"
    printf '\x00\x18\x00\x00\x04\xff\xff\xff\xff' > "$corpus/dir_open.bin"
    printf '\x05\x00\x20\x00\x08\x07\x00\x00\x00\x03\x00\x00\x00' > "$corpus/rel_page.bin"
    # Journal entries: a word inside NAME.DIR, a page past NAME.DAT's end, bytes far past it.
    printf '\x0c\x60\x00\x00\x04\x09\x03\x00\x00' > "$corpus/journal_dir.bin"
    printf '\x10\x00\x10\x80\x08\x01\x02\x03\x04\x05\x06\x07\x08' > "$corpus/journal_far.bin"
    # A patch whose base opens with more user words than the pristine one's ten.
    printf '\x00\x00\x00\x00\x01\x03\x7e\x41\x00\x00\x00\x00\xff\x0f\x00\x01\x00\x00\x00\x00\x00\x00\x33\x00\x00\x00\x28\x00\x28\x1c\x00\x00\x13' > "$corpus/user_words.bin"
    ;;
esac
cd "$build"
"$build/${target}_fuzz" -max_total_time="$seconds" -max_len="${max_len:-4096}" -timeout=10 "${options[@]}" \
  "$corpus"
