#!/usr/bin/env bash
# make deps: checks the tools every build and check needs; as root installs
# the Debian packages of what is missing, otherwise prints the command.
#
#   bash scripts/deps.sh
set -uo pipefail

packages="g++-mingw-w64-i686 wine wine32:i386 libgtest-dev libbenchmark-dev \
libfmt-dev cmake g++ valgrind clang-14 libclang-rt-14-dev libicu-dev locales python3"

# Each check is "what|test command", run by bash.
checks=(
  "cmake|command -v cmake"
  "g++|command -v g++"
  "i686-w64-mingw32-g++-win32|command -v i686-w64-mingw32-g++-win32"
  "wine|command -v wine"
  "wine32|dpkg-query -W -f='\${Status}' wine32:i386 2>/dev/null | grep -q 'ok installed'"
  "gtest|test -f /usr/include/gtest/gtest.h"
  "libbenchmark|test -f /usr/include/benchmark/benchmark.h"
  "libfmt|test -f /usr/include/fmt/format.h"
  "valgrind|command -v valgrind"
  "clang-14|command -v clang-14"
  "libclang-rt-14|compgen -G '/usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a'"
  "libicu|test -f /usr/include/unicode/ucnv.h"
  "locales|test -f /usr/share/i18n/locales/hu_HU && test -f /usr/share/i18n/SUPPORTED && test -f /usr/share/i18n/locales/i18n_ctype && test -f /usr/share/i18n/charmaps/ISO-8859-2.gz"
  "python3|command -v python3"
)

missing=0
for check in "${checks[@]}"; do
  what=${check%%|*}
  test=${check#*|}
  if ! bash -c "$test" >/dev/null 2>&1; then
    echo "deps: missing $what"
    missing=1
  fi
done
if [ "$missing" = 0 ]; then
  echo "deps: all tools present"
  exit 0
fi
if [ "$(id -u)" != 0 ]; then
  echo "deps: not root; install them with:"
  echo "  sudo dpkg --add-architecture i386 && sudo apt-get update &&" \
       "sudo DEBIAN_FRONTEND=noninteractive apt-get install -y $packages"
  exit 1
fi
echo "deps: installing $packages"
# shellcheck disable=SC2086
dpkg --add-architecture i386 && apt-get update -qq &&
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $packages
