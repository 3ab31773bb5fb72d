#!/usr/bin/env bash
# make check: every step, each run even after an earlier one failed, except
# those that need a build that failed. Ends with "N passed, N failed"; the
# summary counts steps and is kept in BUILD_DIR/check-summary for .ci/run.
# Run from the source root by make, which passes its own make as MAKE.
#
#   bash scripts/check.sh BUILD_DIR FUZZ_SECONDS FUZZ_SEED CROSS_COUNT
set -uo pipefail
build=${1:?usage: check.sh BUILD_DIR FUZZ_SECONDS FUZZ_SEED CROSS_COUNT}
fuzz_seconds=${2:?}
fuzz_seed=${3:?}
cross_count=${4:?}
make=${MAKE:-make}

mkdir -p "$build"
passed=0
failed=0
failures=""

step() {
  local name="$1"
  shift
  echo
  echo "==== $name"
  if "$@"; then
    passed=$((passed + 1))
    echo "==== $name: ok"
    return 0
  fi
  failed=$((failed + 1))
  failures="$failures [$name]"
  echo "==== $name: FAILED"
  return 1
}

skip() {
  failed=$((failed + 1))
  failures="$failures [$1]"
  echo
  echo "==== $1: not run, $2"
}

target() { "$make" --no-print-directory "$@"; }

step "deps" target deps
native=0
windows=0
step "native build" target build-native && native=1
step "windows build (MinGW i686)" target build-win32 && windows=1
if [ $native = 1 ]; then
  step "native tests (ctest)" target test-native
else
  skip "native tests (ctest)" "the native build failed"
fi
step "sanitizer build and tests (ASan, UBSan)" target sanitize
step "thread test under ThreadSanitizer" target tsan
step "fuzzing ($fuzz_seconds s a target)" target fuzz FUZZ_SECONDS="$fuzz_seconds" FUZZ_SEED="$fuzz_seed"
if [ $windows = 1 ]; then
  step "windows tests under Wine" target test-windows
else
  skip "windows tests under Wine" "the windows build failed"
fi
if [ $native = 1 ] && [ $windows = 1 ]; then
  step "artefacts" target artefacts
  step "kestrvol on both builds" target cli-cross
  step "the conformance kit through the sample host, on both builds" target sample-host-kit
  step "cross-build agreement ($cross_count requests a data set)" target cross-build CROSS_COUNT="$cross_count"
else
  for s in "artefacts" "kestrvol on both builds" "the conformance kit through the sample host, on both builds" \
    "cross-build agreement"; do skip "$s" "a build failed"; done
fi
step "release, checked as shipped" target release
step "release from two folders, byte-identical" target reproducible
echo
if [ $failed != 0 ]; then echo "check: failed:$failures"; fi
summary="$passed passed, $failed failed"
echo "$summary" > "$build/check-summary"
echo "$summary"
[ $failed = 0 ]
