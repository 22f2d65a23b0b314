#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need, skipping those already there,
# and generates the French locales that the tests switch to.
# Sourced by demo.sh, test.sh and .ci/run.
set -euo pipefail

norva_sudo() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

norva_install() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    norva_sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    norva_sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

NORVA_PACKAGES=(build-essential g++ cmake ninja-build flex bison
  libgtest-dev libgmock-dev googletest libsqlite3-dev locales python3 qt6-base-dev)

norva_locales() {
  # fr_FR in both charsets: tests prove that numbers stay in the C form under a French locale.
  if ! locale -a 2>/dev/null | grep -qi '^fr_FR\.iso88591$'; then
    norva_sudo localedef -i fr_FR -f ISO-8859-1 fr_FR.ISO-8859-1 || true
  fi
  if ! locale -a 2>/dev/null | grep -qi '^fr_FR\.utf8$'; then
    norva_sudo localedef -i fr_FR -f UTF-8 fr_FR.UTF-8 || true
  fi
}

# Only the tests and benchmarks need these: an EDIGeO reader we did not write, iconv's tables, Qt's
# VNC platform, which shows zelhubd's window without a display, a second C++ compiler for the code
# zelrpcc generates and for the build of the programs alone, clang-format for the check of the
# code's layout, ONC RPC to measure our calls against, man with its formatter to render the manual
# pages, libvips with real photographs for the image tool's benchmark, and a real X server with the
# tool that lists its windows, for the window programs' display tests, and LLVM's linker, which
# links the sanitizer build's test programs faster.
NORVA_TEST_PACKAGES=(gdal-bin libc-bin libtiff-tools qt6-qpa-plugins clang clang-format rpcsvc-proto
  libtirpc-dev time man-db groff-base libvips-tools mate-backgrounds xvfb x11-utils lld)
