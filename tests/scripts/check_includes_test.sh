#!/usr/bin/env bash
# The include-floor check on the source tree (no include outside its table)
# and on a small tree of its own, where each fault must be named: an
# include up a floor, the replacement host reaching into the module, a
# system header in the module, an include by a bare name and a library of
# the tool reaching up to another; the sample host includes the shipped
# header alone.
#
#   bash tests/scripts/check_includes_test.sh SOURCE_ROOT
set -uo pipefail
root=${1:?usage: check_includes_test.sh SOURCE_ROOT}
script="$root/scripts/check_includes.py"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

python3 "$script" "$root" > /dev/null || fail "the source tree has includes outside the table"

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/{contract,text,layouts,host,sample_host,cli/common,cli/check}
echo '#include <stdint.h>' > "$tree/contract/abi.h"
printf '#include "contract/abi.h"\n' > "$tree/text/field.h"
printf '#include "contract/abi.h"\n#include "text/field.h"\n' > "$tree/layouts/frame.h"
printf '#include "layouts/frame.h"\n' > "$tree/cli/common/session.h"
printf '#include <stdio.h>\n#include "kestrvol.h"\n' > "$tree/sample_host/host.c"
printf '#include "cli/common/session.h"\n' > "$tree/cli/check/language.h"
python3 "$script" "$tree" > /dev/null || fail "a tree within the table is refused"

cases=(
  'text/field.h|#include "layouts/frame.h"|text/ may not include layouts/'
  'host/host.h|#include "layouts/frame.h"|host/ may not include layouts/'
  'layouts/frame.h|#include <string.h>|no system header'
  'layouts/frame.h|#include "field.h"|not found beside the file'
  'cli/common/session.h|#include "cli/check/language.h"|cli/common/ may not include cli/check/'
  'sample_host/host.c|#include "contract/host_abi.h"|sample_host/ may not include contract/'
)
for case in "${cases[@]}"; do
  IFS='|' read -r file line expected <<< "$case"
  cp "$tree/$file" "$tree/$file.kept" 2> /dev/null || : > "$tree/$file.kept"
  echo "$line" >> "$tree/$file"
  out=$(python3 "$script" "$tree")
  status=$?
  [ $status = 1 ] || fail "$file with $line: exit $status, expected 1"
  grep -q "$expected" <<< "$out" || fail "$file with $line: no \"$expected\" in: $out"
  mv "$tree/$file.kept" "$tree/$file"
done
[ $failed = 0 ] && echo "check_includes_test: all cases pass"
exit $failed
