#!/usr/bin/env bash
# Checks module files for what the host relies on: the Windows library is
# PE32 for i386, names itself kestrvol.dll, exports mcn_main alone at ordinal
# 1, imports nothing (its version resource neither) and carries a version
# resource whose version is the image information's release; the Linux
# library is ELF64, exports mcn_main alone and needs nothing. With --release
# the files are the shipped ones: no debug sections, a link to the separate
# debug file, and a DLL under 64 KiB.
#
# usage: tests/scripts/check_artefacts.sh [--release] FILE...
#   each FILE is a kestrvol.dll or a kestrvol.so, told apart by the name
set -uo pipefail

usage() {
  echo "usage: $0 [--release] FILE..."
  echo "Checks built module files (kestrvol.dll, kestrvol.so), each alone; one line per check."
  echo "  --release  the shipped files: also no debug sections, a debug link, a DLL under 64 KiB"
}
release=0
files=()
for arg in "$@"; do
  case $arg in
    --help|-h) usage; exit 0 ;;
    --release) release=1 ;;
    -*) echo "$0: unknown option $arg" >&2; usage >&2; exit 2 ;;
    *) files+=("$arg") ;;
  esac
done
if [ ${#files[@]} = 0 ]; then usage >&2; exit 2; fi
failures=0
dll_limit=65536
root=$(cd "$(dirname "$0")/../.." && pwd)

ok() { echo "ok: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# check DESCRIPTION COMMAND...: ok when the command succeeds.
check() {
  local what=$1
  shift
  if "$@"; then ok "$what"; else fail "$what"; fi
}

pe_objdump=objdump
pe_objcopy=objcopy
command -v i686-w64-mingw32-objdump >/dev/null && pe_objdump=i686-w64-mingw32-objdump
command -v i686-w64-mingw32-objcopy >/dev/null && pe_objcopy=i686-w64-mingw32-objcopy

# debug_link_names OBJCOPY FILE: the .gnu_debuglink section names FILE.debug.
debug_link_names() {
  local work found
  work=$(mktemp -d)
  "$1" --dump-section .gnu_debuglink="$work/link" "$2" "$work/copy" 2>/dev/null &&
    LC_ALL=C grep -aqF "$(basename "$2").debug" "$work/link" 2>/dev/null
  found=$?
  rm -rf "$work"
  return $found
}

# --- Windows library -------------------------------------------------------
check_dll() {
  local dll=$1
  if [ ! -f "$dll" ]; then
    fail "$dll exists"
    return
  fi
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
  check_version_resource "$dll" "$private"
  [ $release = 1 ] || return
  local sections size
  sections=$("$pe_objdump" -h "$dll" 2>&1 | awk '$1 ~ /^[0-9]+$/ {print $2}')
  if grep -Eq '^\.(debug|zdebug|stab)' <<<"$sections"; then
    fail "$dll carries debug sections: $(grep -E '^\.(debug|zdebug|stab)' <<<"$sections" | tr '\n' ' ')"
  else
    ok "$dll carries no debug sections"
  fi
  check "$dll names its debug file $(basename "$dll").debug" debug_link_names "$pe_objcopy" "$dll"
  if [ "$("$pe_objdump" -t "$dll" 2>&1 | grep -c '^\[ *[0-9]*\]')" != 0 ]; then
    fail "$dll keeps a symbol table"
  else
    ok "$dll keeps no symbol table"
  fi
  size=$(stat -c %s "$dll")
  if [ "$size" -lt $dll_limit ]; then
    ok "$dll is $size bytes, under 64 KiB"
  else
    fail "$dll is $size bytes, not under 64 KiB"
  fi
}

# The version resource: VS_VERSION_INFO with the product name, and the file
# and product version MAJOR.MINOR.PATCH, of which MAJOR and MINOR are the
# image information's release text (a digit, a full stop, two digits) that
# stands before the build text in the file.
check_version_resource() {
  local dll=$1 private=$2 rsrc strings_found version major minor release
  rsrc=$(mktemp)
  "$pe_objcopy" -O binary --only-section=.rsrc "$dll" "$rsrc" 2>/dev/null
  strings_found=$(strings -el "$rsrc")
  rm -f "$rsrc"
  if ! grep -qx 'VS_VERSION_INFO' <<<"$strings_found"; then
    fail "$dll has no version resource (VS_VERSION_INFO)"
    return
  fi
  ok "$dll has a version resource"
  check "$dll: the version resource names the product kestrvol and the file kestrvol.dll" \
    bash -c 'grep -qx ProductName <<<"$1" && grep -qx kestrvol <<<"$1" && grep -qx kestrvol.dll <<<"$1"' _ "$strings_found"
  check "$dll: the version resource's LegalCopyright is LICENSE's copyright line and license" \
    bash -c '[ "$(grep -A1 -x LegalCopyright <<<"$1" | sed -n 2p)" = "$2" ]' _ "$strings_found" \
    "$(grep -m1 '^Copyright ' "$root/LICENSE"). $(head -n1 "$root/LICENSE")."
  version=$(grep -A1 -x 'ProductVersion' <<<"$strings_found" | sed -n 2p)
  if ! [[ $version =~ ^([0-9])\.([0-9]+)\.([0-9]+)$ ]] ||
    [ "$(grep -A1 -x 'FileVersion' <<<"$strings_found" | sed -n 2p)" != "$version" ]; then
    fail "$dll: product version \"$version\" is not MAJOR.MINOR.PATCH or differs from the file version"
    return
  fi
  major=${BASH_REMATCH[1]}
  minor=${BASH_REMATCH[2]}
  release=$(printf '%s.%02d' "$major" "$minor")
  # The release text's six bytes, then the build text: they follow each
  # other in the block.
  if LC_ALL=C grep -aqP "\\Q$release\\E\\x00\\x00kestrvol-\\Q$release\\E-[0-9]{2}\\x00" "$dll"; then
    ok "$dll: version $version in the resource, release $release in the image information"
  else
    fail "$dll: version $version in the resource, but the image information names no release $release"
  fi
}

# --- Linux library ---------------------------------------------------------
check_so() {
  local so=$1
  if [ ! -f "$so" ]; then
    fail "$so exists"
    return
  fi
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
  [ $release = 1 ] || return
  local sections
  sections=$(readelf -SW "$so" 2>&1 | sed -n 's/^ *\[ *[0-9]*\] \([^ ]*\).*/\1/p')
  if grep -Eq '^\.(debug|zdebug|stab)' <<<"$sections"; then
    fail "$so carries debug sections: $(grep -E '^\.(debug|zdebug|stab)' <<<"$sections" | tr '\n' ' ')"
  else
    ok "$so carries no debug sections"
  fi
  check "$so has no symbol table (.symtab)" bash -c '! grep -qx "\.symtab" <<<"$1"' _ "$sections"
  check "$so names its debug file $(basename "$so").debug" debug_link_names objcopy "$so"
}

for file in "${files[@]}"; do
  case $file in
    *.dll) check_dll "$file" ;;
    *.so) check_so "$file" ;;
    *) fail "$file: neither a .dll nor a .so" ;;
  esac
done

[ "$failures" = 0 ]
