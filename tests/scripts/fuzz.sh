#!/usr/bin/env bash
# Runs the libFuzzer programs of FUZZ_BUILD side by side, each for SECONDS,
# from its seeds (FUZZ_BUILD/seeds) and its regression inputs
# (tests/fuzz_regressions/TARGET); the corpus each grows is kept in
# FUZZ_BUILD/corpus and a failing input is written to FUZZ_BUILD/findings.
# A SEED makes the runs repeatable. One summary line a target. Run from the
# source root.
#
#   bash tests/scripts/fuzz.sh FUZZ_BUILD SECONDS [SEED] -- TARGET...
set -uo pipefail
build=${1:?usage: fuzz.sh FUZZ_BUILD SECONDS [SEED] -- TARGET...}
seconds=${2:?usage: fuzz.sh FUZZ_BUILD SECONDS [SEED] -- TARGET...}
shift 2
seed=""
if [ "${1:-}" != "--" ]; then seed=${1:-}; shift; fi
[ "${1:-}" = "--" ] && shift
targets=("$@")

mkdir -p "$build/findings"
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/seeds/$t" "tests/fuzz_regressions/$t"
  (
    "$build/bin/${t}_fuzz" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      ${seed:+-seed="$seed"} \
      -artifact_prefix="$build/findings/$t-" \
      "$build/corpus/$t" "$build/seeds/$t" "tests/fuzz_regressions/$t" \
      > "$build/$t.log" 2>&1
    echo $? > "$build/$t.status"
  ) &
done
wait

status=0
for t in "${targets[@]}"; do
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$t.log")
  done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$build/$t.log" | tail -1)
  if [ "$(cat "$build/$t.status")" = 0 ]; then
    echo "fuzz: $t: ${runs:-0} runs, no finding; ${done_line#*DONE }"
  else
    status=1
    echo "fuzz: $t: FINDING after ${runs:-?} runs (log $build/$t.log):"
    grep -E 'fuzz: |ERROR|SUMMARY|Test unit written' "$build/$t.log" | head -8 | sed 's/^/  /'
  fi
done
exit $status
