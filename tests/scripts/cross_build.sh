#!/usr/bin/env bash
# The two builds agreeing at scale: the same random requests through
# `kestrvol batch` on the native build and on the Windows build under Wine,
# with the bundled data and with a deliberately awkward messages file, must
# give byte-identical output, error lines and exit status. Every Wine run is
# a client of one wineserver (scripts/wine_session.sh).
#
#   tests/scripts/cross_build.sh [COUNT]      (default 100000 requests a data set)
#   CROSS_NATIVE, CROSS_WINDOWS and CROSS_GENERATE name other builds' tool and
#   request generator (default: those of build/native and build/win32).
set -u
count=${1:-100000}
native=${CROSS_NATIVE:-build/native/bin/kestrvol}
windows=${CROSS_WINDOWS:-build/win32/bin/kestrvol.exe}
generate=${CROSS_GENERATE:-build/native/bin/batch_requests}
work=build/cross
mkdir -p "$work"
for tool in "$native" "$windows" "$generate"; do
  [ -x "$tool" ] || [ -f "$tool" ] || { echo "cross-build: $tool is not built"; exit 1; }
done

. scripts/wine_session.sh
trap wine_session_end EXIT
wine_session_start build || exit 1

"$generate" "$count" > "$work/requests.txt" || exit 1
# A few bad lines among the good ones: their error lines must agree too.
printf 'HUNDFXX 10 0 1\nHUNDFDD 0 0 1\nHUNDFDD 10 0 x\n' >> "$work/requests.txt"

runs=(
  "bundled data|"
  "bundled data, language 0|--highest-language 12"
  "awkward data|--messages tests/data/awkward.msg"
  "awkward data, language 0|--messages tests/data/awkward.msg --highest-language 0"
  "awkward data, double-byte|--messages tests/data/awkward.msg --double-byte"
)
failed=0
total=0
for run in "${runs[@]}"; do
  name=${run%%|*}
  read -r -a options <<< "${run#*|}"
  "$native" batch "${options[@]}" < "$work/requests.txt" > "$work/native.out" 2> "$work/native.err"
  native_status=$?
  env -u KESTRVOL_MODULE wine "$windows" batch "${options[@]}" < "$work/requests.txt" \
    > "$work/windows.out" 2> "$work/windows.err"
  windows_status=$?
  lines=$(wc -l < "$work/native.out")
  total=$((total + lines))
  if cmp -s "$work/native.out" "$work/windows.out" && cmp -s "$work/native.err" "$work/windows.err" &&
     [ "$native_status" = "$windows_status" ]; then
    echo "cross-build: $name: $lines fields identical, exit status $native_status on both"
  else
    failed=1
    echo "cross-build: $name: the builds differ (exit $native_status and $windows_status)"
    cmp "$work/native.out" "$work/windows.out" | head -n 1
    diff <(head -c 2000000 "$work/native.out") <(head -c 2000000 "$work/windows.out") | head -n 6
    diff "$work/native.err" "$work/windows.err" | head -n 4
  fi
done
echo "cross-build: $total requests in all, $([ $failed = 0 ] && echo identical || echo NOT identical) on both builds"
exit $failed
