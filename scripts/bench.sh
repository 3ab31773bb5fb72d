#!/usr/bin/env bash
# make bench: a release build of its own in BENCH_BUILD with the hu_HU
# locale built into it for strftime and {fmt} (the C locale when that cannot
# be done), and a Windows release build in BENCH_BUILD/win32 (MinGW, run
# under Wine); then BENCH_RUNS (3) runs of the timed parts, so that every
# ratio has the spread of the runs beside it:
#   - the benchmark table (kestrvol-bench, Google Benchmark);
#   - the plain timing loop on the same rows, the .so natively and the DLL
#     under Wine side by side on two cores, twice with the cores swapped
#     (kestrvol-time);
#   - kestrvol batch's throughput on fixed inputs with both builds' tools,
#     by the slope between two input sizes (bench/batch_throughput.sh);
# and once the instruction counts under callgrind, of the layout calls
# (bench/count_instructions.sh) and of kestrvol batch's lines
# (bench/batch_instructions.sh), and by perf of the DLL's calls beside the
# .so's (bench/count_dll_instructions.sh, printed and kept in
# BENCH_BUILD/out/dll-instructions.txt); all collected into BENCH_BUILD/results.json,
# from which the tables of docs/performance.md are made
# (scripts/performance_tables.py). The last line judges the targets of
# bench/targets.json. Installs what is missing when run as root. Run from
# the source root; the benchmark program's arguments follow.
#
#   bash scripts/bench.sh BENCH_BUILD JOBS [BENCHMARK_ARGS...]
#
# BENCH_RUNS (3) the runs; BENCH_CORES ("N-2 N-1" of N cores) the two cores
# of the side-by-side loop; TIME_REPETITIONS (9) its repetitions;
# BATCH_LINES (1000000) the batch inputs' smaller size (the larger is four
# times it) and BATCH_SIZE_RUNS (5) the runs of each size.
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
  . scripts/wine_session.sh
  trap wine_session_end EXIT
  wine_session_start "$(dirname "$bench")" || exit 1
  have_windows=1
else
  echo "bench: no MinGW or no Wine; the DLL and the Windows tool are not measured"
fi

out=$bench/out
rm -rf "$out"
mkdir -p "$out"
runs=${BENCH_RUNS:-3}
repetitions=${TIME_REPETITIONS:-9}
# The two cores the .so and the DLL run on side by side, swapped in the
# second of each run's two pairs.
read -r core_a core_b < <(echo "${BENCH_CORES:-$(( $(nproc) - 2 )) $(( $(nproc) - 1 ))}")
if ! command -v taskset >/dev/null; then
  echo "bench: no taskset; the DLL and the .so run on cores the system picks"
fi
pin() { if command -v taskset >/dev/null; then taskset -c "$1" "${@:2}"; else "${@:2}"; fi; }

for run in $(seq "$runs"); do
  echo
  echo "=== run $run of $runs"
  LOCPATH=$(cd "$bench" && pwd)/locale "$bench/bin/kestrvol-bench" --medians "$out/medians.$run.txt" "$@"

  if [ "$have_windows" = 1 ]; then
    echo
    echo "The plain timing loop, the .so natively and the DLL under Wine side by side (ns per value);"
    echo "pair 1: .so on core $core_a, DLL on core $core_b; pair 2 the cores swapped:"
    # Wine's server started before the timed pairs (it stays a few seconds
    # after its last program).
    env -u KESTRVOL_MODULE wine "$windows/bin/kestrvol-time.exe" --help > /dev/null 2>&1 || true
    for pair in 1 2; do
      if [ "$pair" = 1 ]; then so_core=$core_a; dll_core=$core_b; else so_core=$core_b; dll_core=$core_a; fi
      pin "$dll_core" env -u KESTRVOL_MODULE wine "$windows/bin/kestrvol-time.exe" \
        --repetitions "$repetitions" > "$out/windows-time.$run.$pair.raw" &
      windows_pid=$!
      pin "$so_core" "$bench/bin/kestrvol-time" --repetitions "$repetitions" \
        > "$out/native-time.$run.$pair.txt"
      wait "$windows_pid"
      tr -d '\r' < "$out/windows-time.$run.$pair.raw" > "$out/windows-time.$run.$pair.txt"
    done
    printf "%-16s %9s %9s %9s %9s %8s\n" row .so-1 DLL-1 .so-2 DLL-2 DLL/.so
    join <(awk '{ print $2, $3 }' "$out/native-time.$run.1.txt" | sort) \
      <(awk '{ print $2, $3 }' "$out/windows-time.$run.1.txt" | sort) |
      join - <(awk '{ print $2, $3 }' "$out/native-time.$run.2.txt" | sort) |
      join - <(awk '{ print $2, $3 }' "$out/windows-time.$run.2.txt" | sort) |
      awk '{ printf "%-16s %9.1f %9.1f %9.1f %9.1f %8.2f\n", $1, $2, $3, $4, $5, sqrt(($3 / $2) * ($5 / $4)) }' || true
  else
    "$bench/bin/kestrvol-time" --repetitions "$repetitions" > "$out/native-time.$run.1.txt"
  fi

  echo
  echo "kestrvol batch, ns per line:"
  bash bench/batch_throughput.sh "$bench/batch" "$bench/bin/kestrvol" "$bench/bin/batch_requests" \
    "${BATCH_LINES:-1000000}" "${BATCH_SIZE_RUNS:-5}" "$out/batch.$run.txt" \
    $([ "$have_windows" = 1 ] && echo "$windows/bin/kestrvol.exe")
done

echo
bash bench/count_instructions.sh "$bench" 4096 "$out/instructions.txt"
# The DLL's instructions a call beside the .so's (perf, since callgrind
# cannot run the DLL under Wine).
if [ "$have_windows" = 1 ] && command -v perf >/dev/null; then
  echo
  bash bench/count_dll_instructions.sh "$windows" "$bench" 200 "$out/dll-instructions.txt" ||
    echo "bench: the DLL's instructions could not be counted"
fi
echo
bash bench/batch_instructions.sh "$bench/batch" "$bench/bin/kestrvol" "$bench/bin/batch_requests" \
  "${BATCH_LINES:-1000000}" "$out/batch-instructions.txt"

python3 scripts/performance_tables.py collect "$out" "$bench/results.json"
echo
echo "bench: $bench/results.json written"
python3 scripts/performance_tables.py tables "$bench/results.json" docs/performance.md
# The last line: every target met, or the list of misses.
python3 scripts/performance_tables.py check "$bench/results.json"
