#!/usr/bin/env bash
# The fuzzing figures of docs/robustness.md: runs every fuzz target (make
# fuzz) for SECONDS each, side by side, from a fixed seed, then prints the
# table of the document from the run's logs and a coverage pass over each
# final corpus.
#
# usage: fuzz/figures.sh [SECONDS [SEED]]   (defaults: 300 and 20261220)
#   run from anywhere; the corpus grows in build/fuzz/corpus and is kept,
#   so a second run starts where the first ended. FIGURES_NO_RUN=1 skips
#   the run and reports on the last one.
set -u
if [ "${1:-}" = "--help" ]; then
  sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'
  exit 0
fi
cd "$(dirname "$0")/.." || exit 2
seconds=${1:-300}
seed=${2:-20261220}
fuzz=build/fuzz
targets=$(sed -n 's/^FUZZ_TARGETS := //p' Makefile)

all_coverage=$(mktemp)
trap 'rm -f "$all_coverage"' EXIT
status=0
if [ "${FIGURES_NO_RUN:-0}" != 1 ]; then
  make --no-print-directory fuzz FUZZ_SECONDS="$seconds" FUZZ_SEED="$seed" >&2 || status=1
fi

# The module's own code: functions of these folders count as the module's.
module_files=" $(pwd)/(module|catalogue|text|layouts)/"

echo "Run: $seconds s a target, seed $seed, $(nproc) cores, the targets side by side; $(date -u +%Y-%m-%d)."
echo
echo "| Target | Inputs run | Inputs/s | cov | ft | Corpus at the end | Module functions reached | Findings |"
echo "|---|---|---|---|---|---|---|---|"
for t in $targets; do
  log=$fuzz/$t.log
  [ -f "$log" ] || { echo "| \`${t}_fuzz\` | no log | | | | | | |"; status=1; continue; }
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  done_line=$(grep -E '^#[0-9]+[[:space:]]+(DONE|INITED)' "$log" | tail -1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<< "$done_line")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<< "$done_line")
  corpus=$(sed -n 's/.* corp: \([0-9]*\)\/\([0-9]*[a-zA-Z]*\).*/\1 inputs, \2/p' <<< "$done_line")
  # One pass over the final corpus: which functions its inputs reach.
  coverage=$("$fuzz/bin/${t}_fuzz" -runs=0 -print_coverage=1 "$fuzz/corpus/$t" 2>&1 |
             grep -E "^(UN)?COVERED_FUNC:" | grep -E "$module_files")
  printf '%s\n' "$coverage" >> "$all_coverage"
  reached=$(grep -c '^COVERED_FUNC:' <<< "$coverage")
  total=$(grep -c . <<< "$coverage")
  functions="$reached of $total"
  [ "$reached" = 0 ] && functions="none (makes no module calls)"
  if [ "$(cat "$fuzz/$t.status" 2>/dev/null)" = 0 ]; then
    findings=none
  else
    findings="**a finding** (build/fuzz/findings/)"
    status=1
  fi
  printf '| `%s_fuzz` | %s | %s | %s | %s | %s | %s | %s |\n' \
    "$t" "${runs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "${corpus:-?}" "$functions" "$findings"
done
seeds=""
for t in $targets; do seeds="$seeds, $(find "$fuzz/seeds/$t" -type f | wc -l) $t"; done
echo
echo "Seeds (make_seeds): ${seeds#, }."
echo
echo "Module functions no target reached:"
# "COVERED_FUNC: hits: N edges: A/B NAME FILE:LINE": the name and the place.
sed -E 's/^(UN)?COVERED_FUNC: hits: [0-9]+ edges: [0-9]+\/[0-9]+ //' "$all_coverage" | sort -u > "$all_coverage.names"
grep '^COVERED_FUNC:' "$all_coverage" | sed -E 's/^COVERED_FUNC: hits: [0-9]+ edges: [0-9]+\/[0-9]+ //' |
  sort -u > "$all_coverage.covered"
comm -23 "$all_coverage.names" "$all_coverage.covered" | sed "s|$(pwd)/||; s/^/- /"
rm -f "$all_coverage.names" "$all_coverage.covered"
exit $status
