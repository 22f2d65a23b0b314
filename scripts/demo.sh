#!/usr/bin/env bash
# Builds the translator and runs it on the bundled sample (examples/: a FED lot with one
# topology set, and its translation parameters) from FED to EDIGeO, then shows the logs, the
# files it wrote and the exchange's table of contents.
set -euo pipefail
if [ $# -gt 0 ]; then
  echo "$(basename "$0"): takes no argument, not: $*" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/setup.sh"
norva_install "${NORVA_PACKAGES[@]}"

build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)" --target nvt_edigeo

work=$(mktemp -d)
cp "$root"/examples/sample.* "$root"/examples/sample[0-9]*.TOP "$work/"
cd "$work"
echo "== nvt_edigeo -s AE -p sample -e E1 -l LOT001 -a sample   (in $work)"
set +e
TAVO_ADM="$root/adm" "$build/translator/nvt_edigeo" -s AE -p sample -e E1 -l LOT001 -a sample
status=$?
set -e
echo "== exit status: $status"
for f in init_echange.err E1_echange.err E1_echange.res E1_echange.err.mtfl; do
  [ -f "$f" ] || continue
  echo "== $f"
  iconv -f ISO-8859-1 -t UTF-8 "$f"
done
echo "== files in $work"
ls -l
if [ -f EDIGEOE1.THF ]; then
  echo "== EDIGEOE1.THF"
  tr -d '\r' < EDIGEOE1.THF
fi
