#!/usr/bin/env bash
# Checks the two module files for what the host relies on: the Windows
# library is PE32 for i386, names itself kestrvol.dll, exports mcn_main alone
# at ordinal 1 and imports nothing; the Linux library is ELF64, exports
# mcn_main alone and needs nothing.
#
# usage: tests/scripts/check_artefacts.sh build/native/kestrvol.so build/win32/kestrvol.dll
set -uo pipefail

if [ "${1:-}" = "--help" ] || [ $# -ne 2 ]; then
  echo "usage: $0 SO DLL"
  echo "Checks the exports and imports of the built module files; one line per check."
  [ "${1:-}" = "--help" ] && exit 0 || exit 2
fi
so=$1
dll=$2
failures=0

ok() { echo "ok: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# check DESCRIPTION COMMAND...: ok when the command succeeds.
check() {
  local what=$1
  shift
  if "$@"; then ok "$what"; else fail "$what"; fi
}

pe_objdump=objdump
command -v i686-w64-mingw32-objdump >/dev/null && pe_objdump=i686-w64-mingw32-objdump

# --- Windows library -------------------------------------------------------
if [ ! -f "$dll" ]; then
  fail "$dll exists"
else
  header=$("$pe_objdump" -f "$dll" 2>&1)
  private=$("$pe_objdump" -p "$dll" 2>&1)
  names=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$private" |
    sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p')
  import_size=$(sed -n 's/^Entry 1 [0-9a-f]* \([0-9a-f]*\) Import Directory.*/\1/p' <<<"$private")

  check "$dll is PE32 for i386 (file format pei-i386)" grep -q 'file format pei-i386' <<<"$header"
  check "$dll: the export table names kestrvol.dll" \
    grep -Eq '^Name[[:space:]]+[0-9a-f]+ kestrvol\.dll$' <<<"$private"
  if [ "$names" = "mcn_main" ]; then
    ok "$dll exports mcn_main by name and nothing else"
  else
    fail "$dll exports by name: $(echo $names) (wanted mcn_main alone)"
  fi
  check "$dll: one export address, ordinal base 1, so mcn_main is ordinal 1" \
    bash -c 'grep -Eq "^Ordinal Base[[:space:]]+1$" <<<"$1" &&
      grep -Eq "Export Address Table[[:space:]]+0*1$" <<<"$1" &&
      grep -Eq "\[[[:space:]]*0\] \+base\[[[:space:]]*1\]" <<<"$1"' _ "$private"
  dll_names=$(grep -c 'DLL Name:' <<<"$private")
  # The linker may leave an import directory holding only its 20-byte
  # terminating entry: that imports nothing.
  if [ "$dll_names" != 0 ]; then
    fail "$dll imports from: $(sed -n 's/.*DLL Name: //p' <<<"$private" | tr '\n' ' ')"
  elif [ -n "$import_size" ] && [ $((16#$import_size)) -gt 20 ]; then
    fail "$dll has an import directory of $((16#$import_size)) bytes"
  else
    ok "$dll imports nothing (no DLL named, import directory empty)"
  fi
  # The library's entry point answers 1 and does nothing else: its first
  # two instructions are "mov $0x1,%eax" and "ret $0xc" (three arguments).
  start=$(sed -n 's/^start address 0x//p' <<<"$header")
  entry=$("$pe_objdump" -d --start-address=0x$start --stop-address=$(printf 0x%x $((16#$start + 8))) "$dll" 2>&1 |
    grep -E '^ *[0-9a-f]+:' | awk -F'\t' '{print $3}' | head -n 2 | tr -s ' ' | tr '\n' ';')
  if [ "$entry" = "mov \$0x1,%eax;ret \$0xc;" ]; then
    ok "$dll entry point returns 1 and does nothing else"
  else
    fail "$dll entry point begins: $entry"
  fi
fi

# --- Linux library ---------------------------------------------------------
if [ ! -f "$so" ]; then
  fail "$so exists"
else
  check "$so is ELF64" bash -c 'readelf -h "$1" | grep -Eq "Class:[[:space:]]+ELF64"' _ "$so"
  defined=$(nm -D --defined-only "$so" 2>&1 | awk '{print $NF}')
  if [ "$defined" = "mcn_main" ]; then
    ok "$so defines mcn_main alone in its dynamic symbols"
  else
    fail "$so dynamic symbols defined: $(echo $defined) (wanted mcn_main alone)"
  fi
  needed=$(readelf -d "$so" 2>&1 | grep '(NEEDED)')
  if [ -z "$needed" ]; then
    ok "$so needs no library"
  else
    fail "$so needs: $(sed -n 's/.*Shared library: //p' <<<"$needed" | tr '\n' ' ')"
  fi
  undefined=$(nm -D --undefined-only "$so" 2>&1)
  if [ -z "$undefined" ]; then
    ok "$so has no undefined symbol"
  else
    fail "$so has undefined symbols: $(awk '{print $NF}' <<<"$undefined" | tr '\n' ' ')"
  fi
fi

[ "$failures" = 0 ]
