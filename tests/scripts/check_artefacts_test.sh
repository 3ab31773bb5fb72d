#!/usr/bin/env bash
# The artefact check against module files broken on purpose: each copy of a
# good file below must fail exactly the check named, and the good files
# must pass.
#
# usage: tests/scripts/check_artefacts_test.sh DLL SO DEBUG_DLL DEBUG_SO
#   DLL, SO              the shipped (stripped) module files
#   DEBUG_DLL, DEBUG_SO  the same files before stripping
set -uo pipefail
if [ "${1:-}" = "--help" ] || [ $# -ne 4 ]; then
  echo "usage: $0 DLL SO DEBUG_DLL DEBUG_SO"
  [ "${1:-}" = "--help" ] && exit 0 || exit 2
fi
dll=$1 so=$2 debug_dll=$3 debug_so=$4
check=$(dirname "$0")/check_artefacts.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
pe_objcopy=objcopy
command -v i686-w64-mingw32-objcopy >/dev/null && pe_objcopy=i686-w64-mingw32-objcopy

# expect NAME FAILURE FILE: the release check of FILE fails, with a FAIL
# line matching FAILURE (grep -E); no FAILURE: it passes.
expect() {
  local name=$1 failure=$2 file=$3 out status
  out=$(bash "$check" --release "$file" 2>&1)
  status=$?
  if [ -z "$failure" ]; then
    if [ $status = 0 ] && ! grep -q '^FAIL' <<<"$out"; then passed=$((passed + 1)); return; fi
  elif [ $status != 0 ] && grep -E '^FAIL' <<<"$out" | grep -Eq -- "$failure"; then
    passed=$((passed + 1)); return
  fi
  failed=$((failed + 1))
  echo "FAIL: $name: wanted ${failure:-a pass}; the check said:"
  grep -E '^FAIL' <<<"$out" | sed 's/^/  /'
}

mkdir -p "$work/rsrc" "$work/release" "$work/debug" "$work/so"
cp "$dll" "$work/release/kestrvol.dll"
cp "$debug_dll" "$work/debug/kestrvol.dll"
cp "$debug_so" "$work/so/kestrvol.so"
"$pe_objcopy" --remove-section .rsrc "$dll" "$work/rsrc/kestrvol.dll"
# The release text and the build text, one release later: the resource's
# version no longer names the image information's release.
LC_ALL=C perl -0777 -pe 's/(\d)\.(\d\d)\x00\x00kestrvol-\d\.\d\d-/$1.@{[sprintf "%02d", $2 + 1]}\x00\x00kestrvol-$1.@{[sprintf "%02d", $2 + 1]}-/' \
  "$dll" > "$work/release/other.dll"

expect "the shipped DLL" "" "$dll"
expect "the shipped .so" "" "$so"
expect "a DLL with its debug information" "carries debug sections" "$work/debug/kestrvol.dll"
expect "a DLL with its debug information" "not under 64 KiB" "$work/debug/kestrvol.dll"
expect "a DLL with its debug information" "keeps a symbol table" "$work/debug/kestrvol.dll"
expect "a DLL with no debug link" "names its debug file" "$work/debug/kestrvol.dll"
expect "a DLL without its resource" "no version resource" "$work/rsrc/kestrvol.dll"
expect "a DLL whose release is not its version" "names no release" "$work/release/other.dll"
expect "a .so with its debug information" "carries debug sections" "$work/so/kestrvol.so"
expect "a .so with its symbol table" "no symbol table" "$work/so/kestrvol.so"
expect "a .so with no debug link" "names its debug file" "$work/so/kestrvol.so"
expect "neither a DLL nor a .so" "neither a .dll nor a .so" "$0"

echo "check_artefacts: $passed passed, $failed failed"
[ $failed = 0 ]
