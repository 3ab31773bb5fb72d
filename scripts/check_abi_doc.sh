#!/usr/bin/env bash
# docs/abi.md against the headers: every size ("### `Record` (N bytes)") and
# every offset row ("| N | `field` |") of the page is compiled as a
# static_assert against contract/host_abi.h (the C header for hosts,
# contract/kestrvol.h, under its C++ names) and contract/work_area.h with the
# 32-bit Windows compiler, and every layout the headers assert must appear
# on the page. The C header alone must compile as C99, C11 and C++ with
# -Wall -Wextra -Werror -pedantic, natively and for 32-bit Windows.
#
# usage: scripts/check_abi_doc.sh [SOURCE_ROOT]
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'
  exit 0
fi
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
doc=$root/docs/abi.md
cxx=${KV_ABI_CXX:-i686-w64-mingw32-g++-posix}
command -v "$cxx" >/dev/null || { echo "abi doc: no 32-bit compiler $cxx" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "size RECORD N" and "offset RECORD FIELD N" from the page. In the host
# objects' table the record is the row's first column.
awk '
  /^#+ / { record = ""; if (match($0, /^### `[A-Za-z_]+`/)) {
      record = substr($0, 6, RLENGTH - 6)
      if (match($0, /\([0-9]+ bytes\)/)) print "size", record, substr($0, RSTART + 1, RLENGTH - 8) + 0
    } }
  /^\| `[A-Za-z_]+` \| [0-9]+ \| `[a-z_0-9]+` \|/ {
    split($0, c, "|"); gsub(/[ `]/, "", c[2]); gsub(/[ `]/, "", c[3]); gsub(/[ `]/, "", c[4])
    print "offset", c[2], c[4], c[3]; next }
  record != "" && /^\| [0-9]+ \| `[a-z_0-9]+` \|/ {
    split($0, c, "|"); gsub(/[ `]/, "", c[2]); gsub(/[ `]/, "", c[3])
    print "offset", record, c[3], c[2] }
' "$doc" | sort -u > "$work/doc"
[ -s "$work/doc" ] || { echo "abi doc: no layout found in $doc"; exit 1; }

# The page, compiled against the headers.
{
  echo '#include <stddef.h>'
  echo '#include "contract/host_abi.h"'
  echo '#include "contract/work_area.h"'
  while read -r kind record a b; do
    if [ "$kind" = size ]; then
      echo "static_assert(sizeof(kv::$record) == $a, \"docs/abi.md: $record is $a bytes\");"
    else
      echo "static_assert(offsetof(kv::$record, $a) == $b, \"docs/abi.md: $record.$a at $b\");"
    fi
  done < "$work/doc"
} > "$work/abi_doc.cpp"
if ! "$cxx" -std=c++17 -fsyntax-only -Wno-invalid-offsetof -I "$root" "$work/abi_doc.cpp" 2> "$work/errors"; then
  echo "abi doc: docs/abi.md disagrees with the 32-bit layout of the headers:"
  grep -E 'error' "$work/errors" | sed 's/^[^:]*:[0-9]*:[0-9]*: /  /' | head -n 20
  exit 1
fi

# The C header for hosts, alone, as C99, C11 and C++ with every warning an
# error, for 32-bit Windows and for the machine itself: its asserts hold the
# 32-bit offsets, and it must build in a host's strictest settings.
cc=${KV_ABI_CC:-i686-w64-mingw32-gcc-posix}
command -v "$cc" >/dev/null || { echo "abi doc: no 32-bit C compiler $cc" >&2; exit 1; }
printf '#include "kestrvol.h"\nint main(void) { return (int)sizeof(KvHostContext) == 0; }\n' > "$work/header.c"
for compile in "$cc -std=c99" "$cc -std=c11" "$cxx -x c++ -std=c++11" "gcc -std=c99" "g++ -x c++ -std=c++11"; do
  if ! $compile -Wall -Wextra -Werror -pedantic -fsyntax-only -I "$root/contract" "$work/header.c" 2> "$work/errors"; then
    echo "abi doc: contract/kestrvol.h does not compile with $compile -Wall -Wextra -Werror -pedantic:"
    grep -E 'error' "$work/errors" | head -n 10
    exit 1
  fi
done

# Every layout the headers assert, on the page: the C header's records
# (KvName there, kv::Name in C++) and the module's own blocks. An assert
# may run over two lines.
cat "$root/contract/kestrvol.h" "$root/contract/work_area.h" |
  awk '/^(KV_STATIC_ASSERT|static_assert)\(/ && !/;$/ { held = $0; next }
       held != "" { $0 = held " " $0; held = "" } { print }' |
  sed -e 's/^KV_STATIC_ASSERT(/static_assert(/' -e 's/(Kv\([A-Z]\)/(\1/' |
  sed -n -e 's/^static_assert(sizeof(\([A-Za-z_]*\)) == \([0-9]*\),.*/size \1 \2/p' \
         -e 's/^static_assert(offsetof(\([A-Za-z_]*\), \([a-z_0-9]*\)) == \([0-9]*\),.*/offset \1 \2 \3/p' |
  sort -u > "$work/header"
[ -s "$work/header" ] || { echo "abi doc: no layout assert found in the headers"; exit 1; }
missing=$(comm -23 "$work/header" "$work/doc")
if [ -n "$missing" ]; then
  echo "abi doc: layouts the headers assert but docs/abi.md does not give:"
  sed 's/^/  /' <<<"$missing"
  exit 1
fi
echo "abi doc: $(wc -l < "$work/doc") sizes and offsets of docs/abi.md match the 32-bit build; every one the headers assert is there"
