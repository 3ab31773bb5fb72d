#!/usr/bin/env bash
# kestrvol batch's throughput on a few fixed inputs, natively and (when
# given) the Windows tool under Wine, by the slope between two input sizes:
# each tool reads LINES lines and 4 * LINES lines (the input four times
# over, through cat), and its ns per line is the difference of the two wall
# times over the 3 * LINES lines between, so that the start of the process,
# the module's load and the language data (and under Wine, Wine's start,
# which varies by up to seconds) fall out. Each size is timed RUNS times
# and the shortest taken: what the machine and Wine add to a run (a slow
# start, another program on the core) only ever lengthens it. The runs of
# the two tools and sizes take turns. Output to /dev/null.
#
#   bash bench/batch_throughput.sh WORK NATIVE_TOOL GENERATOR LINES RUNS RESULT [WINDOWS_TOOL]
#
# GENERATOR is tests/support's batch_requests (the random mix). RESULT gets
# one line per input: "INPUT NATIVE_NS WINDOWS_NS" (WINDOWS_NS "-" without
# a Windows tool); the inputs are numeric-date, month-name, date-and-time
# (over the days of 1900 to 2100, the realistic values) and random-mix. The
# table is printed too, with the targets of bench/targets.json.
set -euo pipefail
usage="usage: batch_throughput.sh WORK NATIVE_TOOL GENERATOR LINES RUNS RESULT [WINDOWS_TOOL]"
work=${1:?$usage}
native=${2:?$usage}
generate=${3:?$usage}
lines=${4:?$usage}
runs=${5:?$usage}
result=${6:?$usage}
windows=${7:-}
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$work"
# shellcheck source=bench/batch_inputs.sh
source "$root/bench/batch_inputs.sh"

now_ns() { date +%s%N; }

# The wall time in ns of one run of a command reading COPIES copies of a
# file on its standard input.
one_run() {
  local input=$1 copies=$2
  shift 2
  local files=() start stop
  for _ in $(seq "$copies"); do files+=("$input"); done
  start=$(now_ns)
  cat "${files[@]}" | "$@" > /dev/null 2>&1 || true
  stop=$(now_ns)
  echo $((stop - start))
}

shortest() { sort -n | head -n 1; }

# ns per line of both tools on one input, by the slope.
per_line() {
  local name=$1
  local input=$work/$name.txt
  local native_1=() native_4=() windows_1=() windows_4=()
  # One run of each tool first, not timed: the page cache holds the input,
  # and Wine's server is running (it stays a few seconds after its last
  # program), so that no timed run pays for starting it.
  one_run "$input" 1 "$native" batch > /dev/null
  if [ -n "$windows" ]; then
    one_run "$input" 1 env -u KESTRVOL_MODULE wine "$windows" batch > /dev/null
  fi
  for _ in $(seq "$runs"); do
    native_1+=("$(one_run "$input" 1 "$native" batch)")
    native_4+=("$(one_run "$input" 4 "$native" batch)")
    if [ -n "$windows" ]; then
      windows_1+=("$(one_run "$input" 1 env -u KESTRVOL_MODULE wine "$windows" batch)")
      windows_4+=("$(one_run "$input" 4 env -u KESTRVOL_MODULE wine "$windows" batch)")
    fi
  done
  local a b n w=-
  a=$(printf '%s\n' "${native_1[@]}" | shortest)
  b=$(printf '%s\n' "${native_4[@]}" | shortest)
  n=$(awk -v a="$a" -v b="$b" -v n="$lines" 'BEGIN { printf "%.1f", (b - a) / (3 * n) }')
  if [ -n "$windows" ]; then
    a=$(printf '%s\n' "${windows_1[@]}" | shortest)
    b=$(printf '%s\n' "${windows_4[@]}" | shortest)
    w=$(awk -v a="$a" -v b="$b" -v n="$lines" 'BEGIN { printf "%.1f", (b - a) / (3 * n) }')
  fi
  echo "$n $w"
}

: > "$result"
printf "%-14s %12s %12s %8s\n" input native windows win/nat
for name in $batch_inputs; do
  make_batch_input "$work" "$name" "$lines" "$generate"
  read -r n w < <(per_line "$name")
  echo "$name $n $w" >> "$result"
  awk -v i="$name" -v n="$n" -v w="$w" 'BEGIN {
    printf "%-14s %12s %12s %8s\n", i, n, w, (w == "-" || n <= 0) ? "-" : sprintf("%.2f", w / n) }'
done
echo "ns per line (wall clock; the slope between $lines and $((4 * lines)) lines, the shortest"
echo "of $runs runs of each size)"
