#!/usr/bin/env bash
# Instructions per layout call through the DLL (the 32-bit Windows build
# under Wine, where callgrind cannot run), beside the .so's: for every row of
# the benchmark table, the user-mode instructions the processor counts
# (perf stat -e instructions:u) in a run of kestrvol-time.exe that makes
# ROUNDS rounds of the row's 1024 calls (kestrvol-time --rounds) minus a run
# that makes none, divided by the calls; the same natively with kestrvol-time
# and the .so. Each count is the smallest of three runs; Wine's start-up
# differs by a few thousand instructions from one start to the next, a few
# hundredths of an instruction a call at 200 rounds: the totals are the same
# to 0.1 from run to run.
#
# The split of a DLL call into the module's own instructions (those inside
# kestrvol.dll), the host's (the replacement host, linked into the program,
# and the C runtime it calls) and the timing loop's is sampled: perf record
# on instructions:u in a run of SAMPLE_ROUNDS (3000) rounds, the samples
# between the first and the last one inside the DLL (the calls, without the
# start-up) shared out over the counted total, one sample every
# SAMPLE_PERIOD (100003) instructions, a prime, so that the samples do not
# keep step with the loop. The kernel caps the sampling rate
# (perf_event_max_sample_rate), so a row gets a few hundred to two thousand
# samples, and its split moves by up to a tenth of the call from run to
# run; the totals are counted, not sampled.
#
#   bash bench/count_dll_instructions.sh WIN32_BUILD NATIVE_BUILD [ROUNDS [RESULT_FILE [ROW]]]
#
# SAMPLE_EVENT (instructions:u) is the sampled event: with cycles:u the
# split (and the list by function) shares the count out by where the time
# goes instead of where the instructions are.
#
# Both builds are Release -DKV_BENCH=ON trees (make bench's build/bench and
# build/bench/win32). Prints "ROW DLL SO DLL/SO MODULE HOST LOOP SAMPLES"
# (instructions a call; LOOP is the timing loop's own share of DLL) and
# writes the same lines to RESULT_FILE when given. With ROW, only that row,
# and the DLL call's sampled instructions by function after it. Needs perf
# and Wine, with WINEPREFIX and the rest as the Makefile sets them.
set -euo pipefail
usage="usage: count_dll_instructions.sh WIN32_BUILD NATIVE_BUILD [ROUNDS [RESULT_FILE [ROW]]]"
windows=${1:?$usage}
native=${2:?$usage}
rounds=${3:-200}
result=${4:-}
only_row=${5:-}
sample_rounds=${SAMPLE_ROUNDS:-3000}
command -v perf >/dev/null || { echo "count-dll: perf is not installed"; exit 1; }
command -v wine >/dev/null || { echo "count-dll: wine is not installed"; exit 1; }
exe=$windows/bin/kestrvol-time.exe
dll=$windows/kestrvol.dll
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d)
# One wineserver for all the runs (scripts/wine_session.sh), and one run of
# the program before the counted ones: the first program of a server starts
# Wine's own services, some 540 million instructions a start would
# otherwise count.
. "$here/../scripts/wine_session.sh"
trap 'wine_session_end; rm -rf "$out"' EXIT
wine_session_start "$windows" || exit 1
wine "$exe" --help > "$out/stdout" 2>&1 < /dev/null || :

# Runs a perf command; perf now and then finds no free counter ("Invalid
# event ... in per-thread mode") when other programs use them, so a failed
# start is tried again, up to three times.
measure() {
  local _
  for _ in 1 2 3; do
    if "$@" > "$out/stdout" 2> "$out/stderr" < /dev/null; then return 0; fi
    sleep 1
  done
  cat "$out/stdout" "$out/stderr"
  exit 1
}

# perf's count of user-mode instructions of a run, the smallest of
# COUNT_RUNS (3) runs: now and then a start of Wine does far more work than
# the others (hundreds of millions of instructions), which only adds (Wine's
# programs keep the output pipes open after the program has ended, so
# files, not pipes).
count() {
  local best="" _ value
  for _ in $(seq "${COUNT_RUNS:-3}"); do
    measure perf stat -x, -o "$out/stat" -e instructions:u "$@"
    value=$(awk -F, '$3 ~ /^instructions/ { print $1 }' "$out/stat")
    if [ -z "$best" ] || [ "$value" -lt "$best" ]; then best=$value; fi
  done
  echo "$best"
}

# The sampled addresses of one run, "TIME IP" a line.
sample() {
  measure perf record -q -e "${SAMPLE_EVENT:-instructions:u}" -c "${SAMPLE_PERIOD:-100003}" -o "$out/samples.data" "$@"
  perf script -i "$out/samples.data" -F time,ip 2> /dev/null | tr -d ':' > "$out/samples"
}

# The DLL's and the program's symbols, to place a sampled address.
i686-w64-mingw32-nm -C --defined-only "$dll" | awk '$2 ~ /^[tT]$/ && $3 !~ /^\./' > "$out/dll.sym"
i686-w64-mingw32-nm -C --defined-only "$exe" | awk '$2 ~ /^[tT]$/ && $3 !~ /^\./' > "$out/exe.sym"
image_base=$(i686-w64-mingw32-objdump -p "$dll" | awk '$1 == "ImageBase" { print $2 }')
image_size=$(i686-w64-mingw32-objdump -p "$dll" | awk '$1 == "SizeOfImage" { print $2 }')

if [ -n "$only_row" ]; then
  rows=$only_row
else
  rows=$("$native/bin/kestrvol-time" --rounds 0 | awk '{ print $2 }')
fi
[ -z "$result" ] || : > "$result"
printf "%-16s %8s %8s %7s %8s %8s %6s %7s\n" row DLL .so DLL/.so module host loop samples
for row in $rows; do
  calls=$("$native/bin/kestrvol-time" --row "$row" --rounds "$rounds" | awk '{ print $4 }')
  d1=$(count wine "$exe" --row "$row" --rounds "$rounds")
  d0=$(count wine "$exe" --row "$row" --rounds 0)
  n1=$(count "$native/bin/kestrvol-time" --row "$row" --rounds "$rounds")
  n0=$(count "$native/bin/kestrvol-time" --row "$row" --rounds 0)
  per_call=$(awk -v d=$(( d1 - d0 )) -v c="$calls" 'BEGIN { printf "%.2f", d / c }')
  sample wine "$exe" --row "$row" --rounds "$sample_rounds"
  read -r module host loop samples < <(python3 "$here/dll_samples.py" "$out" "$image_base" \
    "$image_size" "$per_call" "$([ -n "$only_row" ] && echo 1 || echo 0)")
  line=$(awk -v r="$row" -v d=$(( d1 - d0 )) -v n=$(( n1 - n0 )) -v c="$calls" \
    -v m="$module" -v h="$host" -v l="$loop" -v s="$samples" \
    'BEGIN { printf "%-16s %8.1f %8.1f %7.2f %8.1f %8.1f %6.1f %7d", r, d / c, n / c, d / n, m, h, l, s }')
  echo "$line"
  [ -z "$result" ] || echo "$line" >> "$result"
done
if [ -n "$only_row" ]; then
  echo
  echo "sampled instructions a call by function, DLL build, $only_row:"
  cat "$out/symbols"
fi
echo
echo "instructions a call (perf stat -e instructions:u, $rounds rounds of 1024 calls a row"
echo "minus 0 rounds, the timing loop's own included); DLL: kestrvol-time.exe with"
echo "kestrvol.dll under Wine, .so: kestrvol-time natively; module / host / loop: the DLL"
echo "call's share inside kestrvol.dll, in the host and the C runtime, in the timing loop"
echo "(sampled, $sample_rounds rounds)."
