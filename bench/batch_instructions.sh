#!/usr/bin/env bash
# kestrvol batch's instructions a line natively, counted by callgrind: the
# tool reads the first SMALL and the first LARGE lines of each input
# (bench/batch_inputs.sh), and the difference of the two programs' totals
# over the LARGE - SMALL lines between is its cost a line, start-up and
# end left out.
#
#   bash bench/batch_instructions.sh WORK NATIVE_TOOL GENERATOR LINES RESULT [SMALL LARGE]
#
# RESULT gets "INPUT INSTRUCTIONS" per input. SMALL and LARGE default to
# 20000 and 100000.
set -euo pipefail
usage="usage: batch_instructions.sh WORK NATIVE_TOOL GENERATOR LINES RESULT [SMALL LARGE]"
work=${1:?$usage}
native=${2:?$usage}
generate=${3:?$usage}
lines=${4:?$usage}
result=${5:?$usage}
small=${6:-20000}
large=${7:-100000}
root=$(cd "$(dirname "$0")/.." && pwd)
command -v valgrind >/dev/null || { echo "batch instructions: valgrind is not installed"; exit 1; }
mkdir -p "$work"
# shellcheck source=bench/batch_inputs.sh
source "$root/bench/batch_inputs.sh"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# The total instructions of the tool on the first N lines of a file.
total() {
  local input=$1 n=$2
  head -n "$n" "$input" > "$out/in.txt"
  valgrind --tool=callgrind --callgrind-out-file="$out/cg.out" "$native" batch \
    < "$out/in.txt" > /dev/null 2> "$out/log" || true
  awk '/^summary:/ { print $2 }' "$out/cg.out"
}

: > "$result"
for name in $batch_inputs; do
  make_batch_input "$work" "$name" "$lines" "$generate"
  a=$(total "$work/$name.txt" "$small")
  b=$(total "$work/$name.txt" "$large")
  awk -v i="$name" -v a="$a" -v b="$b" -v s="$small" -v l="$large" \
    'BEGIN { printf "%s %.1f\n", i, (b - a) / (l - s) }' >> "$result"
done
echo "kestrvol batch, native instructions a line (callgrind, the slope between $small and $large lines):"
cat "$result"
