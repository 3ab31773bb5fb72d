#!/usr/bin/env bash
# Instructions per layout call, counted by callgrind: for every row of the
# benchmark table, the module's own instructions (those executed inside
# kestrvol.so) and the host services' (everything else the call reaches:
# the replacement host and the C library it calls), per call.
#
#   bash bench/count_instructions.sh BUILD_DIR [CALLS [RESULT_FILE]]
#
# With RESULT_FILE, also writes "ROW MODULE HOST" per row there (make bench
# collects it into build/bench/results.json).
#
# kestrvol-count calls each row's routine CALLS times (default 4096) and
# then 0 times, each run dumped on its own, on the values of 1900-2100 and
# then on the whole range (rows ending in "/full"); the loop's own
# instructions (run_calls) are left out, and the 0-call run is taken off.
set -euo pipefail
build=${1:?usage: count_instructions.sh BUILD_DIR [CALLS]}
calls=${2:-4096}
result=${3:-}
[ -z "$result" ] || : > "$result"
command -v valgrind >/dev/null || { echo "count: valgrind is not installed"; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/cg.out" \
  "$build/bin/kestrvol-count" "$calls" > "$out/stdout" 2> "$out/log" ||
  { cat "$out/stdout" "$out/log"; exit 1; }

# Self cost of every function, summed by object; the cost line after a
# "calls=" line is the inclusive cost of that call and belongs to the
# callee, so it is skipped.
sum_dump() {
  awk '
    function name_of(field,   id, rest) {
      if (match(field, /^\([0-9]+\)/)) {
        id = substr(field, 2, RLENGTH - 2); rest = substr(field, RLENGTH + 2)
        if (rest != "") names[id] = rest
        return names[id]
      }
      return field
    }
    /^desc: Trigger:/ { sub(/.*Client Request: /, ""); label = $0; next }
    /^ob=/ { obj = name_of(substr($0, 4)); next }
    /^fn=/ { fn = name_of(substr($0, 4)); next }
    /^c(ob|fn|fl|fi|fe)=/ { if ($0 ~ /^cob=/) name_of(substr($0, 5)); if ($0 ~ /^cfn=/) name_of(substr($0, 5)); next }
    /^(fl|fi|fe)=/ { next }
    /^calls=/ { skip = 1; next }
    /^([0-9]|\+|-|\*)/ {
      if (skip) { skip = 0; next }
      cost = $2 + 0
      if (fn ~ /run_calls/) loop += cost
      else if (obj ~ /kestrvol\.so$/) module += cost
      else host += cost
      next
    }
    END { printf "%s %d %d %d\n", label, module, host, loop }
  ' "$1"
}

for f in "$out"/cg.out.*; do sum_dump "$f"; done > "$out/sums"

# The instruction targets of bench/targets.json for the rows: "ROW NAME OP
# LIMIT" per row and target ("instructions": module + host; "host
# instructions").
root=$(cd "$(dirname "$0")/.." && pwd)
rows=$(awk '{ print $1 }' "$out/sums" | sed 's:/[0-9]*$::' | sort -u)
# shellcheck disable=SC2086
python3 "$root/scripts/performance_tables.py" limits "instructions" $rows > "$out/limits"
# shellcheck disable=SC2086
python3 "$root/scripts/performance_tables.py" limits "host instructions" $rows >> "$out/limits"

printf "%-9s %-6s %-9s %9s %9s %9s  %s\n" format width values module host total targets
missed=""
# Rows in the order of the table: kestrvol-count dumps them in that order.
while read -r label module host loop; do
  case "$label" in */0) continue ;; esac
  row=${label%/*}
  read -r _ module0 host0 _ < <(grep -F "$row/0 " "$out/sums")
  m=$(( (module - module0) ))
  h=$(( (host - host0) ))
  format=${row%%/*}
  rest=${row#*/}
  values=1900-2100
  case "$rest" in */full) values=full; rest=${rest%/full} ;; esac
  width=${rest#w}; width=${width/\/d//}
  marks=""
  while read -r _ name op limit measure; do
    [ -n "$name" ] || continue
    value=$(awk -v m="$m" -v h="$h" -v n="$calls" -v k="$measure" \
      'BEGIN { printf "%.1f", (k == "host" ? h : m + h) / n }')
    if ! awk -v v="$value" -v o="$op" -v l="$limit" 'BEGIN { exit !(o == "<=" ? v <= l : v >= l) }'; then
      marks="$marks $name"
      missed="$missed $row:$name"
    fi
  done < <(awk -v r="$row" '$1 == r { print $1, $2, $3, $4, ($5 == "host" ? "host" : "all") }' "$out/limits")
  [ "$values" = full ] && marks=" -"
  awk -v f="$format" -v w="$width" -v s="$values" -v m="$m" -v h="$h" -v n="$calls" -v k="${marks:- met}" \
    'BEGIN { printf "%-9s %-6s %-9s %9.1f %9.1f %9.1f %s\n", f, w, s, m / n, h / n, (m + h) / n, k }'
  if [ -n "$result" ]; then
    awk -v r="$row" -v m="$m" -v h="$h" -v n="$calls" \
      'BEGIN { printf "%s %.1f %.1f\n", r, m / n, h / n }' >> "$result"
  fi
done < <(ls -v "$out"/cg.out.* | while read -r f; do sum_dump "$f"; done)
echo
echo "instructions per call (callgrind, $calls calls per row on the benchmark's values, the"
echo "loop and a 0-call run taken off); module: inside kestrvol.so; host: the replacement"
echo "host's services and the C library they call. Targets: bench/targets.json, judged on"
echo "the values 1900-2100."
if [ -z "$missed" ]; then echo "Every instruction target met."; else echo "Instruction targets missed:$missed"; fi
