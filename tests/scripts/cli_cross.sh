#!/usr/bin/env bash
# The kestrvol tool on both builds: the same commands with the Linux tool
# and with the Windows tool under Wine must give byte-identical standard
# output and standard error and the same exit status.
#
# usage: tests/scripts/cli_cross.sh [NATIVE_TOOL [WINDOWS_TOOL]]
#   defaults: build/native/bin/kestrvol and build/win32/bin/kestrvol.exe,
#   run from the source root (the commands name files relative to it).
#   Wine uses WINEPREFIX, WINEDEBUG and WINEDLLOVERRIDES as set by the caller.
set -u
if [ "${1:-}" = "--help" ]; then
  sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'
  exit 0
fi
cd "$(dirname "$0")/../.." || exit 2
native=${1:-build/native/bin/kestrvol}
windows=${2:-build/win32/bin/kestrvol.exe}
for tool in "$native" "$windows"; do
  [ -f "$tool" ] || { echo "cli-cross: $tool is not built"; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A few hundred batch requests: every format at widths 1 to 40 on a handful
# of values (ends of the date range, before 1960, fractions of a second,
# missing values), then bad lines among good ones.
values=(16238 -40833 18535.5 -138054 6589335 -138054.5 6589335.5 nan inf -inf -0.5 2.9)
seconds=(1402993805.25 -1 0 1600245005.9996 86399.5 -11927952000 569722521599.5 nan)
{
  for format in HUNDFDD HUNDFDE HUNDFDN HUNDFWDX HUNDFWKX HUNDFMN HUNDFMY HUNDFDWN; do
    for w in 1 2 5 9 10 12 14 16 20 27 28 31 40; do
      for v in "${values[@]}"; do echo "$format $w 0 $v"; done
    done
  done
  for w in 12 14 17 20 21 22 25 30 40 1000; do
    for d in 0 2 6; do
      for v in "${seconds[@]}"; do echo "HUNDFDT $w $d $v"; done
    done
  done
  printf 'HUNDFXX 10 0 1\nHUNDFDD 0 0 1\nHUNDFDD 10 0 x\n\nHUNDFDD 10 0 16238 extra\n'
  printf 'HUNDFDD\t11\t0\t16238\r\nHUNDFDD 11 0 1e400\nHUNDFDD 11 0 0x1p4\n'
} > "$work/requests.txt"

# A messages file typed in UTF-8, and the fixtures of the refusals below.
iconv -f ISO-8859-2 -t UTF-8 data/languages.msg > "$work/utf8.msg"
{ printf '\xef\xbb\xbf'; cat "$work/utf8.msg"; } > "$work/bom.msg"
printf '# comments only\n1:not language data\n' > "$work/no_language.msg"
sed '/^26[5-7]:/d;/^270:/d;/^44:/d' data/languages.msg > "$work/part.msg"
sed '/^44:/d' data/languages.msg > "$work/part0.msg"
printf '39:0 2\n51:Ene\xc3\xb1o\n' > "$work/utf8_bad.msg"
printf '39:0 2\n51:J\xe1nuar\n' > "$work/not_utf8.msg"
LC_ALL=C sed 's/^274:[^ ]*/274:h\x81tf/' data/languages.msg > "$work/undefined_byte.msg"
# A host's own mapping table: the identity (capitals stay capitals), and
# one too short.
python3 -c 'import sys; sys.stdout.buffer.write(bytes(range(256)))' > "$work/identity.tbl"
head -c 255 "$work/identity.tbl" > "$work/short.tbl"

commands=(
  "show 2004-06-16 1848-03-15 2010-09-30T08:30:05.25 1999-12-31T23:59:59.9996 @nan @-inf @-138054 @6589335 1582-01-07 20000-12-26"
  "show --widths all 2010-09-16T08:30:05.123456"
  "show --widths all --highest-language 12 --decimals 3 2004-06-16T23:59:59.9996"
  "show --raw --double-byte --widths all --format HUNDFWKX 2004-06-16"
  "show --messages tests/data/broken.msg --highest-language 0 2004-06-16"
  "show --sample"
  "show --sample --highest-language 12 --format HUNDFWKX --widths 20,31,3"
  "show --widths 16,9,3 --format HUNDFMY 2004-06-16"
  "show --highest-language -32768 2010-09-16"
  "show --encoding ISO-8859-1 --format HUNDFDWN 2004-06-14"
  "show --encoding windows-1250 --format HUNDFDWN 2004-06-14"
  "show --encoding CP1252 --messages $work/undefined_byte.msg --format HUNDFDWN --format HUNDFWKX 2004-06-14"
  "show --input-encoding UTF-8 --messages $work/utf8.msg 2004-06-16 2010-09-30T08:30:05"
  "show --input-encoding UTF-8 --encoding CP1250 --messages $work/bom.msg --sample --format HUNDFWKX --width 31"
  "batch --input-encoding UTF-8 --messages $work/bom.msg|$work/requests.txt"
  "check $work/utf8.msg --input-encoding UTF-8"
  "catalogue"
  "catalogue --highest-language 0"
  "catalogue --double-byte"
  "catalogue --messages tests/data/broken.msg"
  "check data/languages.msg"
  "check data/languages.msg --highest-language -5"
  "check tests/data/broken.msg"
  "check tests/data/broken.msg --double-byte --raw"
  "check tests/data/check_utf8.msg"
  "check tests/data/check_bom.msg"
  "check tests/data/check_blank_edge.msg"
  "check tests/data/check_wrap.msg"
  "check tests/data/check_capitals.msg"
  "check tests/data/check_double_byte.msg"
  "check tests/data/check_double_byte.msg --raw"
  "check tests/data/check_capitals.msg --mapping-table $work/identity.tbl"
  "batch --messages tests/data/check_capitals.msg --mapping-table $work/identity.tbl|$work/requests.txt"
  "check --suggest data/languages.msg"
  "check --suggest tests/data/broken.msg"
  "init --locale hu_HU"
  "init --locale de_DE"
  "init --locale fr_FR --encoding CP1252"
  "init --locale en_US"
  "init --locale fi_FI"
  "init --locale xx_XX"
  "init --locale ga_IE"
  "init --locale hu_HU --encoding ISO-8859-1"
  "init --locale tb_TB --locales tests/data/locales"
  "batch|$work/requests.txt"
  "batch --highest-language 12|$work/requests.txt"
  "batch --messages tests/data/broken.msg --highest-language 0|$work/requests.txt"
  "show --frobnicate 2004-06-16"
  "show 2004-02-30"
  "check nonexistent.msg"
  "batch --messages nonexistent.msg"
  "--help"
  "show --help"
  "catalogue --help"
  "check --help"
  "batch --help"
  "init --help"
)

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "ok: $*"; }
fail() { failed=$((failed + 1)); echo "FAIL: $*"; }

# compare_runs NAME NOTE: the two builds' output, error output and status
# ($work/[nw].out, $work/[nw].err, $n_status, $w_status) are the same.
compare_runs() {
  if cmp -s "$work/n.out" "$work/w.out" && cmp -s "$work/n.err" "$work/w.err" &&
     [ "$n_status" = "$w_status" ]; then
    pass "$1 (exit $n_status: $2)"
  else
    fail "$1: exit $n_status and $w_status"
    diff "$work/n.out" "$work/w.out" | head -n 6
    diff "$work/n.err" "$work/w.err" | head -n 4
  fi
}
for entry in "${commands[@]}"; do
  args=${entry%%|*}
  input=/dev/null
  [ "$entry" != "$args" ] && input=${entry#*|}
  read -r -a argv <<< "$args"
  "$native" "${argv[@]}" < "$input" > "$work/n.out" 2> "$work/n.err"
  n_status=$?
  env -u KESTRVOL_MODULE -u KESTRVOL_DATA wine "$windows" "${argv[@]}" < "$input" \
    > "$work/w.out" 2> "$work/w.err"
  w_status=$?
  compare_runs "kestrvol $args" "$(wc -l < "$work/n.out") lines"
done
# Error paths and limits: the same error line and exit status on both builds.
# Each case is NAME|ENV|ARGS|STDIN|OUTPUT: ENV one NAME=VALUE for the tool
# or "-"; STDIN a file or "-" (none); OUTPUT where standard output goes:
#   file   a file, compared byte for byte
#   head   a pipe that "head -1" reads and closes (the output is larger
#          than a pipe holds, so the tool's write fails every time)
#   full   /dev/full, a disk with no room
#   sum    cksum of the whole output (large outputs)
sed 's/^265:5 10 0 20 0 10 0 0/265:5 10 0 32767 0 10 0 0/' data/languages.msg > "$work/wide.msg"
printf 'HUNDFDD 11 0 1\nHUNDFDD%4083s11 0 2\nHUNDFDD%4084s11 0 3\nHUNDFDD 11 0 4\n' '' '' \
  > "$work/long_lines.txt"
{ cat "$work/long_lines.txt"; head -c 3000000 /dev/zero; } > "$work/endless_line.txt"
for i in $(seq 20); do cat "$work/requests.txt"; done > "$work/many_requests.txt"
mkdir -p "$work/folder.msg"
error_paths=(
  "messages file is a folder|-|show --messages $work/folder.msg 2004-06-16|-|file"
  "check a folder|-|check $work/folder.msg|-|file"
  "bundled data is a folder|KESTRVOL_DATA=$work/folder.msg|catalogue|-|file"
  "messages file without end|-|show --messages /dev/zero 2004-06-16|-|file"
  "check a file without end|-|check /dev/zero|-|file"
  "bundled data without end|KESTRVOL_DATA=/dev/zero|batch|-|file"
  "batch lines at and over the limit|-|batch|$work/long_lines.txt|file"
  "batch last line over the limit, no newline|-|batch|$work/endless_line.txt|file"
  "show every width up to 32767|-|show --raw --widths all --format HUNDFMN --messages $work/wide.msg 2004-06-16|-|sum"
  "batch to a closed pipe|-|batch|$work/many_requests.txt|head"
  "show to a closed pipe|-|show --raw --widths all --format HUNDFMN --messages $work/wide.msg 2004-06-16|-|head"
  "batch to a full disk|-|batch|$work/requests.txt|full"
  "show to a full disk|-|show 2004-06-16|-|full"
  "--help to a full disk|-|--help|-|full"
  "show --help to a full disk|-|show --help|-|full"
  "catalogue --help to a full disk|-|catalogue --help|-|full"
  "check --help to a full disk|-|check --help|-|full"
  "batch --help to a full disk|-|batch --help|-|full"
  "show without language data|-|show --messages $work/no_language.msg 2004-06-16|-|file"
  "catalogue with part of two languages|-|catalogue --messages $work/part.msg|-|file"
  "batch with part of language 0|-|batch --messages $work/part0.msg --highest-language 12|$work/requests.txt|file"
  "bundled data without language|KESTRVOL_DATA=$work/no_language.msg|batch --highest-language -5|-|file"
  "highest language below -32768|-|catalogue --highest-language -32769|-|file"
  "show a zone suffix|-|show 2024-02-29T23:59:59Z|-|file"
  "show an offset|-|show 2024-02-29T23:59:59.5-05:00|-|file"
  "show a comma before the fraction|-|show 2024-02-29T23:59:59,25|-|file"
  "show the time as an argument of its own|-|show 2024-02-29 23:59:59|-|file"
  "show a time without a date|-|show 23:59|-|file"
  "show --sample with a value|-|show --sample 2004-06-16|-|file"
  "show --widths with a bad width|-|show --widths 9,0 2004-06-16|-|file"
  "input encoding other than UTF-8|-|show --input-encoding latin1 2004-06-16|-|file"
  "input encoding to a code page the host cannot hold|-|batch --input-encoding UTF-8 --encoding EUC-JP|-|file"
  "a character the code page lacks|-|show --input-encoding UTF-8 --messages $work/utf8_bad.msg 2004-06-16|-|file"
  "a file that is not UTF-8|-|check --input-encoding UTF-8 $work/not_utf8.msg|-|file"
  "init to a full disk|-|init --locale hu_HU|-|full"
  "init --help to a full disk|-|init --help|-|full"
  "init to a folder that does not exist|-|init --locale hu_HU --output $work/none/x.msg|-|file"
  "mapping table of 255 bytes|-|show --mapping-table $work/short.tbl 2004-06-16|-|file"
  "mapping table a folder|-|batch --mapping-table $work/folder.msg|-|file"
)

# run_tool WHICH OUTPUT ENV STDIN ARGS...: one build's run; its output,
# error and status in $work/WHICH.{out,err,status}.
run_tool() {
  local which=$1 output=$2 setting=$3 input=$4
  shift 4
  local -a command
  if [ "$which" = n ]; then command=(env); else command=(env -u KESTRVOL_MODULE -u KESTRVOL_DATA); fi
  [ "$setting" != - ] && command+=("$setting")
  if [ "$which" = n ]; then command+=("$native"); else command+=(wine "$windows"); fi
  [ "$input" = - ] && input=/dev/null
  case "$output" in
    file) "${command[@]}" "$@" < "$input" > "$work/$which.out" 2> "$work/$which.err"
          echo $? > "$work/$which.status" ;;
    full) "${command[@]}" "$@" < "$input" > /dev/full 2> "$work/$which.err"
          echo $? > "$work/$which.status"; : > "$work/$which.out" ;;
    head) "${command[@]}" "$@" < "$input" 2> "$work/$which.err" | head -1 > "$work/$which.out"
          echo "${PIPESTATUS[0]}" > "$work/$which.status" ;;
    sum)  "${command[@]}" "$@" < "$input" 2> "$work/$which.err" | cksum > "$work/$which.out"
          echo "${PIPESTATUS[0]}" > "$work/$which.status" ;;
  esac
}

for entry in "${error_paths[@]}"; do
  IFS='|' read -r name setting args input output <<< "$entry"
  read -r -a argv <<< "$args"
  run_tool n "$output" "$setting" "$input" "${argv[@]}"
  run_tool w "$output" "$setting" "$input" "${argv[@]}"
  n_status=$(cat "$work/n.status")
  w_status=$(cat "$work/w.status")
  compare_runs "$name" "$(head -c 120 "$work/n.err" | head -1)"
done

# today on both builds: the same UTC date, or the next day when the clock
# passed midnight between the two runs.
"$native" show today --format HUNDFDD > "$work/n.out" 2> "$work/n.err"
n_status=$?
env -u KESTRVOL_MODULE -u KESTRVOL_DATA wine "$windows" show today --format HUNDFDD > "$work/w.out" 2> "$work/w.err"
w_status=$?
n_day=$(sed -n '1s/^today ([0-9-]* UTC): day \(-\{0,1\}[0-9]*\),.*/\1/p' "$work/n.out")
w_day=$(sed -n '1s/^today ([0-9-]* UTC): day \(-\{0,1\}[0-9]*\),.*/\1/p' "$work/w.out")
if [ "$n_status" = 0 ] && [ "$w_status" = 0 ] && [ -n "$n_day" ] && [ -n "$w_day" ] &&
   { cmp -s "$work/n.out" "$work/w.out" || [ $((w_day - n_day)) = 1 ]; }; then
  pass "kestrvol show today (day $n_day)"
else
  fail "kestrvol show today: exit $n_status and $w_status, day \"$n_day\" and \"$w_day\""
  diff "$work/n.out" "$work/w.out" | head -n 4
fi

# init --output: the file each build writes (through its temporary file and
# the rename), byte for byte, over a file that is there already.
echo old > "$work/n_init.msg"
echo old > "$work/w_init.msg"
"$native" init --locale de_DE --output "$work/n_init.msg" > /dev/null 2>&1
n_status=$?
env -u KESTRVOL_MODULE -u KESTRVOL_DATA wine "$windows" init --locale de_DE --output "$work/w_init.msg" \
  > /dev/null 2>&1
w_status=$?
if [ "$n_status" = 0 ] && [ "$w_status" = 0 ] && cmp -s "$work/n_init.msg" "$work/w_init.msg" &&
   [ ! -e "$work/w_init.msg.partial" ]; then
  pass "init --output (exit 0, $(wc -l < "$work/n_init.msg") lines)"
else
  fail "init --output: exit $n_status and $w_status"
  diff "$work/n_init.msg" "$work/w_init.msg" | head -n 6
fi

# A module of another build (its build text changed in the file): show,
# check, batch, catalogue and init refuse it with the same line on both
# builds (the module's file name aside); --version still loads it.
build_text=$("$native" --version | sed -n 's/^  build: *//p')
other_text="${build_text%??}99"
for m in "$(dirname "$native")/../kestrvol.so" "$(dirname "$windows")/../kestrvol.dll"; do
  python3 - "$m" "$work/other.${m##*.}" "$build_text" "$other_text" <<'PATCH'
import sys
data = open(sys.argv[1], 'rb').read()
old, new = sys.argv[3].encode(), sys.argv[4].encode()
assert len(old) == len(new) == 16 and old in data
open(sys.argv[2], 'wb').write(data.replace(old, new))
PATCH
done
for command in "show 2004-06-16" "check data/languages.msg" "batch" "catalogue" "init --locale hu_HU"; do
  read -r -a argv <<< "$command"
  "$native" "${argv[@]}" --module "$work/other.so" < /dev/null > "$work/n.out" 2> "$work/n.err"
  n_status=$?
  env -u KESTRVOL_MODULE -u KESTRVOL_DATA wine "$windows" "${argv[@]}" --module "$work/other.dll" \
    < /dev/null > "$work/w.out" 2> "$work/w.err"
  w_status=$?
  sed -i "s#$work/other.so#MODULE#" "$work/n.err"
  sed -i "s#$work/other.dll#MODULE#" "$work/w.err"
  if [ "$n_status" = 2 ] && [ ! -s "$work/n.out" ] && grep -q "MODULE: a module of release" "$work/n.err"; then
    compare_runs "$command with a module of another build" "$(head -c 100 "$work/n.err")"
  else
    fail "$command with a module of another build: exit $n_status, $(head -c 200 "$work/n.err")"
  fi
done
"$native" --version --module "$work/other.so" > "$work/n.out" 2>&1 &&
  env -u KESTRVOL_MODULE wine "$windows" --version --module "$work/other.dll" > "$work/w.out" 2>&1 &&
  grep -q "build: *$other_text" "$work/n.out" && grep -q "build: *$other_text" "$work/w.out" &&
  pass "--version loads a module of another build" ||
  fail "--version with a module of another build: $(cat "$work/n.out" "$work/w.out" | head -c 300)"

# init on glibc's locale sources by the table, with both tools: the same
# bytes, and the files as a native reader expects them.
bash tests/scripts/init_locales_test.sh "$native" "$windows" > "$work/init_locales.out" 2>&1 &&
  pass "init on the locales of tests/data/init_locales.table" ||
  fail "init on the locales of tests/data/init_locales.table: $(grep -m 5 FAIL "$work/init_locales.out")"

echo "cli-cross: $passed passed, $failed failed"
[ "$failed" = 0 ]
