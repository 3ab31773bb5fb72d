#!/usr/bin/env bash
# make bench: a release build of its own in BENCH_BUILD with the hu_HU
# locale built into it for strftime and {fmt} (the C locale when that cannot
# be done), the benchmark table, then the instruction counts under callgrind
# (bench/count_instructions.sh). Installs what is missing when run as root.
# Run from the source root; the benchmark program's arguments follow.
#
#   bash scripts/bench.sh BENCH_BUILD JOBS [BENCHMARK_ARGS...]
set -euo pipefail
bench=${1:?usage: bench.sh BENCH_BUILD JOBS [BENCHMARK_ARGS...]}
jobs=${2:?usage: bench.sh BENCH_BUILD JOBS [BENCHMARK_ARGS...]}
shift 2
packages="cmake g++ libbenchmark-dev libfmt-dev libicu-dev valgrind locales"

need=""
test -f /usr/include/benchmark/benchmark.h || need="$need libbenchmark-dev"
test -f /usr/include/fmt/chrono.h || need="$need libfmt-dev"
test -f /usr/include/unicode/smpdtfmt.h || need="$need libicu-dev"
command -v valgrind >/dev/null || need="$need valgrind"
test -f /usr/share/i18n/locales/hu_HU || need="$need locales"
if [ -n "$need" ]; then
  if [ "$(id -u)" = 0 ]; then
    echo "bench: installing$need"
    apt-get update -qq
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $packages
  else
    echo "bench: missing$need (install them as root)"
  fi
fi

cmake -S . -B "$bench" -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=OFF -DKV_BENCH=ON
env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL cmake --build "$bench" -j "$jobs"

mkdir -p "$bench/locale"
if [ ! -d "$bench/locale/hu_HU.UTF-8" ]; then
  localedef -i hu_HU -f UTF-8 "$bench/locale/hu_HU.UTF-8" >/dev/null 2>&1 || true
fi
if [ ! -d "$bench/locale/hu_HU.UTF-8" ]; then
  echo "bench: could not build the hu_HU locale; strftime and {fmt} run in the C locale"
fi
LOCPATH=$(cd "$bench" && pwd)/locale "$bench/bin/kestrvol-bench" "$@"
bash bench/count_instructions.sh "$bench"
