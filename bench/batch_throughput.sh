#!/usr/bin/env bash
# kestrvol batch's throughput on a few fixed inputs, natively and (when
# given) the Windows tool under Wine: for each input, the wall-clock time of
# the whole input less that of its first line alone (which is the start of
# the process, the module's load and the language data), over the lines
# between; the median of RUNS runs of each. Output to /dev/null.
#
#   bash bench/batch_throughput.sh WORK NATIVE_TOOL GENERATOR LINES RUNS RESULT [WINDOWS_TOOL]
#
# GENERATOR is tests/support's batch_requests (the random mix). RESULT gets
# one line per input: "INPUT NATIVE_NS WINDOWS_NS" (WINDOWS_NS "-" without
# a Windows tool); the inputs are numeric-date, month-name, date-and-time
# and random-mix. The table is printed too.
set -euo pipefail
usage="usage: batch_throughput.sh WORK NATIVE_TOOL GENERATOR LINES RUNS RESULT [WINDOWS_TOOL]"
work=${1:?$usage}
native=${2:?$usage}
generate=${3:?$usage}
lines=${4:?$usage}
runs=${5:?$usage}
result=${6:?$usage}
windows=${7:-}
mkdir -p "$work"

# The inputs: every value over the date range (day counts -138054 to
# 6589335; second counts on the same days with a time of day and
# milliseconds), in a fixed order that does not repeat a year nearby.
make_input() {
  local name=$1
  [ -s "$work/$name.txt" ] && [ "$(wc -l < "$work/$name.txt")" = "$lines" ] && return 0
  case "$name" in
    numeric-date | month-name | date-and-time)
      awk -v n="$lines" -v kind="$name" 'BEGIN {
        for (i = 0; i < n; i++) {
          day = -138054 + (i * 7919) % 6727390
          if (kind == "numeric-date") print "HUNDFDD 11 0 " day
          else if (kind == "month-name") print "HUNDFMN 10 0 " day
          else printf "HUNDFDT 30 2 %.3f\n", day * 86400 + (i * 4801) % 86400 + (i % 1000) / 1000
        }
      }' > "$work/$name.txt" ;;
    random-mix)
      "$generate" "$lines" 20261220 > "$work/$name.txt" ;;
  esac
  head -n 1 "$work/$name.txt" > "$work/$name.one.txt"
}

now_ns() { date +%s%N; }

# The wall time in ns of one run of a command with stdin from a file.
one_run() {
  local input=$1
  shift
  local start stop
  start=$(now_ns)
  "$@" < "$input" > /dev/null 2>&1 || true
  stop=$(now_ns)
  echo $((stop - start))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# ns per line of both tools on one input; the runs of the two tools take
# turns, so that a change of the machine's load falls on both.
per_line() {
  local name=$1
  local native_full=() native_one=() windows_full=() windows_one=()
  for _ in $(seq "$runs"); do
    native_full+=("$(one_run "$work/$name.txt" "$native" batch)")
    native_one+=("$(one_run "$work/$name.one.txt" "$native" batch)")
    if [ -n "$windows" ]; then
      windows_full+=("$(one_run "$work/$name.txt" env -u KESTRVOL_MODULE wine "$windows" batch)")
      windows_one+=("$(one_run "$work/$name.one.txt" env -u KESTRVOL_MODULE wine "$windows" batch)")
    fi
  done
  local f o n w=-
  f=$(printf '%s\n' "${native_full[@]}" | median)
  o=$(printf '%s\n' "${native_one[@]}" | median)
  n=$(awk -v f="$f" -v o="$o" -v n="$lines" 'BEGIN { printf "%.1f", (f - o) / (n - 1) }')
  if [ -n "$windows" ]; then
    f=$(printf '%s\n' "${windows_full[@]}" | median)
    o=$(printf '%s\n' "${windows_one[@]}" | median)
    w=$(awk -v f="$f" -v o="$o" -v n="$lines" 'BEGIN { printf "%.1f", (f - o) / (n - 1) }')
  fi
  echo "$n $w"
}

: > "$result"
printf "%-14s %12s %12s %8s\n" input native windows win/nat
for name in numeric-date month-name date-and-time random-mix; do
  make_input "$name"
  read -r n w < <(per_line "$name")
  echo "$name $n $w" >> "$result"
  awk -v i="$name" -v n="$n" -v w="$w" 'BEGIN {
    printf "%-14s %12s %12s %8s\n", i, n, w, (w == "-" || n <= 0) ? "-" : sprintf("%.2f", w / n) }'
done
echo "ns per line (wall clock, the median of $runs runs of $lines lines, less the first line alone)"
