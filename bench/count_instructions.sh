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
# then 0 times, each run dumped on its own; the loop's own instructions
# (run_calls) are left out, and the 0-call run is taken off.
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

printf "%-9s %-6s %9s %9s %9s %8s  %s\n" format width module host total target ""
missed=0
# Rows in the order of the table: kestrvol-count dumps them in that order.
while read -r label module host loop; do
  case "$label" in */0) continue ;; esac
  row=${label%/*}
  read -r _ module0 host0 _ < <(grep -F "$row/0 " "$out/sums")
  m=$(( (module - module0) ))
  h=$(( (host - host0) ))
  format=${row%%/*}
  rest=${row#*/}
  width=${rest#w}; width=${width/\/d//}
  target=$(awk -v r="$row" '$1 == "target" && $2 == r { print $3 }' "$out/stdout")
  mark=met
  if awk -v m="$m" -v n="$calls" -v t="$target" 'BEGIN { exit !(m / n >= t) }'; then
    mark=MISSED; missed=$((missed + 1))
  fi
  awk -v f="$format" -v w="$width" -v m="$m" -v h="$h" -v n="$calls" -v t="$target" -v k="$mark" \
    'BEGIN { printf "%-9s %-6s %9.1f %9.1f %9.1f %8s  %s\n", f, w, m / n, h / n, (m + h) / n, "<" t, k }'
  if [ -n "$result" ]; then
    awk -v r="$row" -v m="$m" -v h="$h" -v n="$calls" \
      'BEGIN { printf "%s %.1f %.1f\n", r, m / n, h / n }' >> "$result"
  fi
done < <(ls -v "$out"/cg.out.* | while read -r f; do sum_dump "$f"; done)
echo
echo "instructions per call (callgrind, $calls calls per row on the benchmark's values, the"
echo "loop and a 0-call run taken off); module: inside kestrvol.so; host: the replacement"
echo "host's services and the C library they call."
if [ "$missed" = 0 ]; then echo "Every instruction target met."; else echo "$missed instruction targets missed."; fi
