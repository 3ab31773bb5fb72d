#!/usr/bin/env bash
# The Windows build's tests, run as Windows programs under Wine against
# WINDOWS_BUILD/kestrvol.dll (found next to the programs' folder): every
# GoogleTest program of the build, then the case runner on every case file
# of the tree, all under one wineserver (scripts/wine_session.sh). Run from
# the source root.
#
#   bash tests/scripts/test_windows.sh WINDOWS_BUILD
set -uo pipefail
build=${1:?usage: test_windows.sh WINDOWS_BUILD}
. scripts/wine_session.sh
trap wine_session_end EXIT
wine_session_start "$(dirname "$build")" || exit 1
echo "wine: $(wine --version) runs the programs of $build/bin against $build/kestrvol.dll"
status=0
for t in "$build"/bin/*_test.exe; do
  echo "wine: $t"
  env -u KESTRVOL_MODULE timeout 600 wine "$t" --gtest_brief=1 || status=1
done
echo "wine: $build/bin/case_runner.exe"
env -u KESTRVOL_MODULE timeout 600 wine "$build/bin/case_runner.exe" . || status=1
exit $status
