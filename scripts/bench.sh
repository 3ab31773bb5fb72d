#!/usr/bin/env bash
# make bench: a release build of its own in BENCH_BUILD with the hu_HU
# locale built into it for strftime and {fmt} (the C locale when that cannot
# be done), and a Windows release build in BENCH_BUILD/win32 (MinGW, run
# under Wine); then, in one run:
#   - the benchmark table (kestrvol-bench, Google Benchmark);
#   - the plain timing loop on the same rows, natively and the DLL under
#     Wine (kestrvol-time);
#   - the instruction counts under callgrind (bench/count_instructions.sh);
#   - kestrvol batch's throughput on fixed inputs with both builds' tools
#     (bench/batch_throughput.sh);
# collected into BENCH_BUILD/results.json, from which the tables of
# docs/performance.md are made (scripts/performance_tables.py). Installs
# what is missing when run as root. Run from the source root; the benchmark
# program's arguments follow.
#
#   bash scripts/bench.sh BENCH_BUILD JOBS [BENCHMARK_ARGS...]
#
# BATCH_LINES (1000000) and BATCH_RUNS (5) set the batch inputs' size and
# runs; TIME_REPETITIONS (9) the plain loop's repetitions.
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
# The Windows build of the timing loop, the dump and the tool, when MinGW
# and Wine are there.
windows=$bench/win32
have_windows=0
if command -v i686-w64-mingw32-g++-posix >/dev/null && command -v wine >/dev/null; then
  cmake -S . -B "$windows" -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=OFF -DKV_BENCH=ON \
    $([ -f "$windows/CMakeCache.txt" ] || echo -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake)
  env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL cmake --build "$windows" -j "$jobs"
  bash scripts/wineprefix.sh "$(dirname "$bench")"
  have_windows=1
else
  echo "bench: no MinGW or no Wine; the DLL and the Windows tool are not measured"
fi

out=$bench/out
mkdir -p "$out"
LOCPATH=$(cd "$bench" && pwd)/locale "$bench/bin/kestrvol-bench" --medians "$out/medians.txt" "$@"

echo
echo "The plain timing loop, the .so natively and the DLL under Wine side by side (ns per value):"
# The two run at the same time, each on a core of its own, so that the load
# of a shared machine falls on both alike; their ratio is the DLL's cost.
repetitions=${TIME_REPETITIONS:-9}
: > "$out/windows-time.txt"
if [ "$have_windows" = 1 ]; then
  env -u KESTRVOL_MODULE wine "$windows/bin/kestrvol-time.exe" --repetitions "$repetitions" \
    > "$out/windows-time.raw" &
  windows_pid=$!
fi
"$bench/bin/kestrvol-time" --repetitions "$repetitions" > "$out/native-time.txt"
if [ "$have_windows" = 1 ]; then
  wait "$windows_pid"
  tr -d '\r' < "$out/windows-time.raw" > "$out/windows-time.txt"
fi
printf "%-16s %9s %9s %8s\n" row .so DLL DLL/.so
join <(awk '{ print $2, $3 }' "$out/native-time.txt" | sort) \
  <(awk '{ print $2, $3 }' "$out/windows-time.txt" | sort) 2>/dev/null |
  awk '{ printf "%-16s %9.1f %9.1f %8.2f\n", $1, $2, $3, $3 / $2 }' || true

echo
bash bench/count_instructions.sh "$bench" 4096 "$out/instructions.txt"

echo
echo "kestrvol batch, ns per line:"
bash bench/batch_throughput.sh "$bench/batch" "$bench/bin/kestrvol" "$bench/bin/batch_requests" \
  "${BATCH_LINES:-1000000}" "${BATCH_RUNS:-5}" "$out/batch.txt" \
  $([ "$have_windows" = 1 ] && echo "$windows/bin/kestrvol.exe")

python3 scripts/performance_tables.py collect --medians "$out/medians.txt" \
  --native-time "$out/native-time.txt" --windows-time "$out/windows-time.txt" \
  --instructions "$out/instructions.txt" --batch "$out/batch.txt" "$bench/results.json"
echo
echo "bench: $bench/results.json written"
python3 scripts/performance_tables.py tables "$bench/results.json" docs/performance.md
