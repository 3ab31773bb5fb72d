#!/usr/bin/env bash
# Valgrind memcheck over the native suite: every GoogleTest program and the
# case runner of NATIVE_BUILD, one at a time, against its kestrvol.so; each
# program's log goes to LOG_DIR/memcheck-NAME.log. Run from the source root.
#
#   bash tests/scripts/memcheck.sh NATIVE_BUILD LOG_DIR
set -uo pipefail
build=${1:?usage: memcheck.sh NATIVE_BUILD LOG_DIR}
logs=${2:?usage: memcheck.sh NATIVE_BUILD LOG_DIR}
module=$(cd "$build" && pwd)/kestrvol.so
status=0
for t in "$build"/bin/*_test "$build/bin/case_runner"; do
  name=${t##*/}
  args=()
  [ "$name" = case_runner ] && args=(.)
  echo "memcheck: $t"
  if KESTRVOL_MODULE=$module valgrind -q --error-exitcode=1 \
      --leak-check=full --errors-for-leak-kinds=definite,indirect,possible \
      "$t" "${args[@]}" > "$logs/memcheck-$name.log" 2>&1; then
    echo "memcheck: $name: clean"
  else
    status=1
    echo "memcheck: $name: FAILED"
    tail -30 "$logs/memcheck-$name.log"
  fi
done
exit $status
