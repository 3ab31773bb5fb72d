#!/usr/bin/env bash
# The conformance kit through the sample host, from a release folder: builds
# the sample host from include/kestrvol.h and sample_host/sample_host.c
# alone (after compiling the header by itself as C99 and C11 with -Wall
# -Wextra -Werror), lets the kit's tool write the expected fields for
# docs/conformance/requests.txt, lets the sample host format the same
# requests with the folder's module, and compares the two, line by line,
# for each host setting given (default: the default setting, highest
# language 0, and double-byte text).
#
# In the Windows folder the sample host is built with MinGW
# (i686-w64-mingw32-gcc) and run, like the tool, under Wine when the machine
# is not Windows; in the Linux folder it is built with cc.
#
# usage: sample_host/kit.sh [SETTING ...]
#   SETTING  host options in one word each, as the tool and the sample host
#            take them: "--highest-language 0", "--double-byte"; "" is the
#            default setting
# Environment (to run the kit on other builds of the same files):
#   KIT_CC       the C compiler (default: cc, or i686-w64-mingw32-gcc beside kestrvol.dll)
#   KIT_HOST     a sample host already built (no compiling then)
#   KIT_TOOL     the tool that writes the expected fields (default: bin/kestrvol[.exe])
#   KIT_MODULE   the module the sample host loads (default: the folder's;
#                a .dll is the Windows build)
#   KIT_DATA     the messages file (default: data/languages.msg)
#   KIT_RUN      the runner of Windows programs (default: wine, none on Windows)
# Exit status: 0 when every request agrees, 1 when one does not, 2 when the
# kit cannot run.
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'
  exit 0
fi
folder=$(cd "$(dirname "$0")/.." && pwd)
cd "$folder"
if [ $# = 0 ]; then set -- "" "--highest-language 0" "--double-byte"; fi
die() { echo "kit: $*" >&2; exit 2; }

module=${KIT_MODULE:-}
if [ -z "$module" ]; then
  module=kestrvol.so
  [ -f kestrvol.dll ] && module=kestrvol.dll
fi
windows=0
case $module in *.dll) windows=1 ;; esac
case $(uname -s) in MINGW* | MSYS* | CYGWIN*) native_windows=1 ;; *) native_windows=0 ;; esac
if [ $windows = 1 ]; then
  cc=${KIT_CC:-i686-w64-mingw32-gcc}
  flags=(-msse2 -mfpmath=sse)
  libraries=()
  tool=${KIT_TOOL:-bin/kestrvol.exe}
  if [ $native_windows = 1 ]; then run=${KIT_RUN:-}; else run=${KIT_RUN:-wine}; fi
  export WINEDEBUG=${WINEDEBUG:--all}
else
  cc=${KIT_CC:-cc}
  flags=()
  libraries=(-ldl -lm)
  tool=${KIT_TOOL:-bin/kestrvol}
  run=${KIT_RUN:-}
fi
data=${KIT_DATA:-data/languages.msg}
requests=docs/conformance/requests.txt
[ -f "$requests" ] || die "no $requests in $folder"
[ -f "$module" ] || die "no module $module"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
host=${KIT_HOST:-}
if [ -z "$host" ]; then
  command -v "$cc" > /dev/null || die "no C compiler $cc (set KIT_CC)"
  printf '#include "kestrvol.h"\nint main(void) { return (int)sizeof(KvHostContext) == 0; }\n' > "$work/header.c"
  for std in c99 c11; do
    "$cc" -std=$std -Wall -Wextra -Werror -I include -c "$work/header.c" -o "$work/header.o" ||
      die "include/kestrvol.h does not compile as $std with -Wall -Wextra -Werror"
  done
  host=$work/sample-host$([ $windows = 1 ] && echo .exe || true)
  "$cc" -std=c99 -O2 "${flags[@]}" -Wall -Wextra -Werror -I include sample_host/sample_host.c \
    -o "$host" "${libraries[@]}" || die "the sample host does not build with $cc"
  echo "kit: built the sample host with $cc from include/kestrvol.h and sample_host/sample_host.c"
fi

# A path the module's loader takes: Windows form under Wine.
module_path=$module
if [ $windows = 1 ] && [ "$run" = wine ]; then
  module_path=$(winepath -w "$module" 2> /dev/null) || die "winepath cannot name $module"
fi

count=$(wc -l < "$requests")
failures=0
for setting in "$@"; do
  read -r -a options <<< "$setting"
  name=${setting:-the default setting}
  status=0
  $run "$tool" batch --messages "$data" "${options[@]}" < "$requests" > "$work/expected" ||
    status=$?
  [ $status = 0 ] || die "$tool batch ended with status $status ($name)"
  $run "$host" "${options[@]}" "$module_path" "$data" < "$requests" > "$work/actual" || status=$?
  [ $status = 0 ] || die "the sample host ended with status $status ($name)"
  if cmp -s "$work/expected" "$work/actual"; then
    echo "kit: $name: $count of $count requests agree"
    continue
  fi
  failures=$((failures + 1))
  differing=$(paste -d '\n' "$work/expected" "$work/actual" | awk 'NR % 2 == 1 { e = $0 } NR % 2 == 0 && $0 != e' | wc -l)
  echo "kit: $name: $differing of $count requests differ; the first ones:"
  paste -d '\n' "$requests" "$work/expected" "$work/actual" |
    awk 'NR % 3 == 1 { r = $0 } NR % 3 == 2 { e = $0 }
         NR % 3 == 0 && $0 != e && ++n <= 5 { print "  request " (NR / 3) ": " r; print "    expected " e; print "    actual   " $0 }'
done
[ $failures = 0 ] || exit 1
