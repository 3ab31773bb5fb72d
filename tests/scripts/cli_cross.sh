#!/usr/bin/env bash
# The kestrvol tool on both builds: the same commands with the Linux tool
# and with the Windows tool under Wine must give byte-identical standard
# output and standard error and the same exit status.
#
# usage: tests/scripts/cli_cross.sh [NATIVE_TOOL [WINDOWS_TOOL]]
#   defaults: build/native/bin/kestrvol and build/win32/bin/kestrvol.exe,
#   run from the source root (the commands name files relative to it).
#   Wine uses WINEPREFIX, WINEDEBUG and WINEDLLOVERRIDES as set by the caller;
#   every Wine run is a client of one wineserver (scripts/wine_session.sh).
set -u
if [ "${1:-}" = "--help" ]; then
  sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
  exit 0
fi
cd "$(dirname "$0")/../.." || exit 2
native=${1:-build/native/bin/kestrvol}
windows=${2:-build/win32/bin/kestrvol.exe}
for tool in "$native" "$windows"; do
  [ -f "$tool" ] || { echo "cli-cross: $tool is not built"; exit 2; }
done
# Absolute: some cases run the tools in a folder of their own.
native=$(cd "$(dirname "$native")" && pwd)/$(basename "$native")
windows=$(cd "$(dirname "$windows")" && pwd)/$(basename "$windows")
work=$(mktemp -d)
. scripts/wine_session.sh
. tests/scripts/closed_pipe.sh
trap 'wine_session_end; rm -rf "$work"' EXIT
wine_session_start build || exit 2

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
#   closed a pipe whose reading end was closed before the tool started
#          (tests/scripts/closed_pipe.sh: the first write fails, every time)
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
  "batch to a closed pipe|-|batch|$work/many_requests.txt|closed"
  "batch, one line, to a closed pipe|-|batch|$work/long_lines.txt|closed"
  "show to a closed pipe|-|show --raw --widths all --format HUNDFMN --messages $work/wide.msg 2004-06-16|-|closed"
  "show, one date, to a closed pipe|-|show --format HUNDFDD --width 11 2004-06-16|-|closed"
  "--help to a closed pipe|-|--help|-|closed"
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
    closed) to_closed_pipe "$work/closed.fifo" "${command[@]}" "$@" < "$input" 2> "$work/$which.err"
          echo $? > "$work/$which.status"; : > "$work/$which.out" ;;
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
   ! ls "$work" | grep -q partial; then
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

# ---------------------------------------------------------------------------
# Hostile file systems and inputs, both builds: each case is
# NAME|SETUP|EXPECT|ARGS, run once a build in a fresh folder $d that SETUP
# makes (FILE is $d/FILE, holding $work/good.msg before the run unless the
# setup says otherwise):
#   full     a 64 KB tmpfs with FILE and one free page (root only)
#   ro       a read-only tmpfs (root only), no FILE
#   folder   FILE is a folder
#   limit    FILE, the tool run under ulimit -f 4 (4 KB)
#   plain    FILE
# EXPECT:
#   kept     exit 2, one error line that names FILE, FILE as before (or
#            absent, or the folder, as it was), no temporary file left
#   written  exit 0, FILE the output of the same command to standard output
# The error lines of the two builds are the same, except where the case says
# "reason" (Wine reports a read-only file system as "Permission denied", and
# a Windows program has no size limit: under Wine it is a full disk; Wine
# cannot ignore SIGXFSZ for a Windows program, so its caller does).
sudo_cases=1
[ "$(id -u)" = 0 ] || { sudo_cases=0; echo "cli-cross: not root: the tmpfs cases are skipped"; }
"$native" init --locale hu_HU > "$work/good.msg" 2> /dev/null
mounts=()
unmount_all() { local m; for m in "${mounts[@]}"; do umount "$m" 2> /dev/null; done; mounts=(); }
trap 'unmount_all; wine_session_end; rm -rf "$work"' EXIT
# setup NAME FOLDER: the folder of a case.
setup() {
  local kind=$1 d=$2
  mkdir -p "$d"
  case $kind in
    full) mount -t tmpfs -o size=64k tmpfs "$d" && mounts+=("$d") || return 1
          cp "$work/good.msg" "$d/FILE"
          # 16 pages: FILE takes 2, the filler 13.
          dd if=/dev/zero of="$d/filler" bs=4096 count=13 2> /dev/null ;;
    ro) mount -t tmpfs -o ro,size=64k tmpfs "$d" && mounts+=("$d") || return 1 ;;
    folder) mkdir "$d/FILE" ;;
    limit|plain) cp "$work/good.msg" "$d/FILE" ;;
  esac
}
# snapshot FOLDER: what the folder holds, byte for byte.
snapshot() { (cd "$1" && find . -printf '%y %p\n' | sort && find . -type f -exec cksum {} + | sort); }
hostile=(
  "init to a full file system|full|kept|init --locale de_DE --output FILE"
  "init to a read-only folder|ro|kept reason|init --locale de_DE --output FILE"
  "init to a folder that does not exist|plain|kept|init --locale de_DE --output none/FILE"
  "init to a folder as FILE|folder|kept|init --locale de_DE --output FILE"
  "init over a size limit|limit|kept reason|init --locale de_DE --output FILE"
  "init over a file|plain|written|init --locale de_DE --output FILE"
  "init, a locale that copies one locale 10 times over 7 levels|plain|written|init --locale f0 --locales $work/fan --output FILE"
  "init, a locale source that begins with a byte-order mark|plain|written|init --locale hu_HU --locales $work/bom --output FILE"
)
# The copy fan-out: f0 to f6 each copy the next one ten times; f7 holds
# hu_HU's LC_TIME (10^7 readings of f7 without each file read once).
mkdir -p "$work/fan" "$work/bom"
cp /usr/share/i18n/locales/en_US "$work/fan/" 2> /dev/null
cp /usr/share/i18n/locales/en_US "$work/bom/" 2> /dev/null
for i in 0 1 2 3 4 5 6; do
  { echo LC_TIME; for k in 1 2 3 4 5 6 7 8 9 10; do echo "copy \"f$((i + 1))\""; done; echo "END LC_TIME"; } > "$work/fan/f$i"
done
echo 'LC_TIME
copy "hu_HU"
END LC_TIME' > "$work/fan/f7"
cp /usr/share/i18n/locales/hu_HU "$work/fan/" 2> /dev/null
{ printf '\xef\xbb\xbf'; cat /usr/share/i18n/locales/hu_HU; } > "$work/bom/hu_HU" 2> /dev/null
# hu_HU's file begins with a comment; one that begins with LC_TIME shows the
# mark: its first keyword.
{ printf '\xef\xbb\xbfLC_TIME\ncopy "hu_HU"\nEND LC_TIME\n'; } > "$work/bom/hu_BM"
hostile+=("init, LC_TIME right after a byte-order mark|plain|written|init --locale hu_BM --locales $work/bom --output FILE")

# run_case WHICH KIND ARGS...: one build's run in $work/case.WHICH; its
# status, error and the folder before and after in $work/WHICH.*.
run_case() {
  local which=$1 kind=$2 d=$work/case.$1
  shift 2
  unmount_all
  rm -rf "$d"
  setup "$kind" "$d" || return 1
  snapshot "$d" > "$work/$which.before"
  # A minute is far more than any case takes: a hang is a failure.
  local -a command=(timeout 60 env -u KESTRVOL_MODULE -u KESTRVOL_DATA)
  if [ "$which" = n ]; then command+=("$native"); else command+=(wine "$windows"); fi
  if [ "$kind" = limit ]; then
    (cd "$d" && trap '' XFSZ && ulimit -f 4 && { [ "$which" = w ] || trap - XFSZ; } &&
      exec "${command[@]}" "$@") > "$work/$which.out" 2> "$work/$which.err" < /dev/null
  else
    (cd "$d" && exec "${command[@]}" "$@") > "$work/$which.out" 2> "$work/$which.err" < /dev/null
  fi
  echo $? > "$work/$which.status"
  snapshot "$d" > "$work/$which.after"
  # What the command writes to standard output instead of FILE.
  local -a to_stdout=()
  local a
  for a in "$@"; do [ "$a" = --output ] && break; to_stdout+=("$a"); done
  (cd "$d" && "${command[@]}" "${to_stdout[@]}") > "$work/$which.expected" 2> /dev/null < /dev/null
  [ -f "$d/FILE" ] && cp "$d/FILE" "$work/$which.file" || rm -f "$work/$which.file"
}
# check_case WHICH EXPECT: the run as the case expects it; empty, or why not.
check_case() {
  local which=$1 expect=$2 status
  status=$(cat "$work/$which.status")
  case $expect in
    kept*)
      [ "$status" = 2 ] || { echo "exit $status"; return; }
      [ "$(wc -l < "$work/$which.err")" = 1 ] || { echo "not one error line: $(head -c 300 "$work/$which.err")"; return; }
      grep -q "FILE: cannot write (" "$work/$which.err" || { echo "error: $(cat "$work/$which.err")"; return; }
      cmp -s "$work/$which.before" "$work/$which.after" || { echo "the folder changed"; diff "$work/$which.before" "$work/$which.after" | head -4; } ;;
    written)
      [ "$status" = 0 ] || { echo "exit $status: $(head -c 300 "$work/$which.err")"; return; }
      # Nothing on standard error but init's one summary of what it changed.
      { [ "$(wc -l < "$work/$which.err")" -le 1 ] && ! grep -qv '^kestrvol init: [^:]* in [^:]*: ' "$work/$which.err"; } ||
        { echo "error output: $(head -c 300 "$work/$which.err")"; return; }
      cmp -s "$work/$which.file" "$work/$which.expected" || { echo "FILE is not the output"; return; }
      [ "$(ls "$work/case.$which" | grep -c partial)" = 0 ] || echo "a temporary file is left" ;;
  esac
}
for entry in "${hostile[@]}"; do
  IFS='|' read -r name kind expect args <<< "$entry"
  read -r -a argv <<< "$args"
  if [ $sudo_cases = 0 ] && { [ "$kind" = full ] || [ "$kind" = ro ]; }; then
    echo "skip: $name (needs root)"
    continue
  fi
  run_case n "$kind" "${argv[@]}" || { fail "$name: setting up $kind"; continue; }
  n_why=$(check_case n "$expect")
  run_case w "$kind" "${argv[@]}" || { fail "$name: setting up $kind"; continue; }
  w_why=$(check_case w "$expect")
  same=1
  if [ "$expect" != "kept reason" ]; then
    cmp -s "$work/n.err" "$work/w.err" || same=0
    cmp -s "$work/n.file" "$work/w.file" 2> /dev/null || [ ! -e "$work/n.file" ] || same=0
  fi
  if [ -z "$n_why" ] && [ -z "$w_why" ] && [ $same = 1 ]; then
    pass "$name ($expect: $(head -c 150 "$work/n.err" | head -1))"
  else
    fail "$name: native: ${n_why:-as expected}; windows: ${w_why:-as expected}$([ $same = 1 ] || echo "; the builds differ")"
    diff "$work/n.err" "$work/w.err" | head -n 4
  fi
done
unmount_all

# Standard output to a file on a full file system, with room for part of
# the output: "No space left on device" on both builds.
if [ $sudo_cases = 1 ]; then
  sed 's/^267:7 12 0 30/267:7 12 0 32767/; s/^273:jan\. /273:janxxxxxxxxx. /' data/languages.msg > "$work/wide_check.msg"
  lines=$(wc -l < "$work/requests.txt")
  for i in 1 2 3 4 5 6 7 8 9 10; do head -n $((lines - 8)) "$work/requests.txt"; done > "$work/good_requests.txt"
  for entry in "batch|batch|$work/good_requests.txt" "check|check tests/data/broken.msg|-" \
    "show|show --widths all 2004-06-16 2010-09-30|-"; do
    IFS='|' read -r name args input <<< "$entry"
    read -r -a argv <<< "$args"
    [ "$input" = - ] && input=/dev/null
    for which in n w; do
      d=$work/out.$which
      unmount_all; rm -rf "$d"; mkdir -p "$d"
      mount -t tmpfs -o size=16k tmpfs "$d" && mounts+=("$d")
      dd if=/dev/zero of="$d/filler" bs=4096 count=3 2> /dev/null
      if [ $which = n ]; then "$native" "${argv[@]}" < "$input" > "$d/out" 2> "$work/$which.err"
      else env -u KESTRVOL_MODULE -u KESTRVOL_DATA wine "$windows" "${argv[@]}" < "$input" > "$d/out" 2> "$work/$which.err"; fi
      echo $? > "$work/$which.status"
    done
    n_status=$(cat "$work/n.status"); w_status=$(cat "$work/w.status")
    : > "$work/n.out"; : > "$work/w.out"
    if [ "$(cat "$work/n.err")" = "kestrvol $name: cannot write the output (No space left on device)" ]; then
      compare_runs "$name to a file on a full file system" "$(cat "$work/n.err")"
    else
      fail "$name to a file on a full file system: $(cat "$work/n.err")"
    fi
  done
  unmount_all
fi

# check on every width up to 32767 of a date and time whose date part no
# width holds: the same bounded output on both builds (one line for the
# widths with one cause), natively in 150 MB of address space.
sed 's/^267:7 12 0 30/267:7 12 0 32767/; s/^273:jan\. /273:janxxxxxxxxx. /' data/languages.msg > "$work/wide_check.msg"
( ulimit -v 150000; exec "$native" check "$work/wide_check.msg" ) > "$work/n.out" 2> "$work/n.err"
n_status=$?
env -u KESTRVOL_MODULE -u KESTRVOL_DATA wine "$windows" check "$work/wide_check.msg" > "$work/w.out" 2> "$work/w.err"
w_status=$?
if [ "$n_status" = 1 ] && [ "$(wc -c < "$work/n.out")" -lt 10000 ]; then
  compare_runs "check every width up to 32767" "$(wc -c < "$work/n.out") bytes"
else
  fail "check every width up to 32767: exit $n_status, $(wc -c < "$work/n.out") bytes of output"
fi

# Four writers of one FILE at once, ten rounds a build: each exits 0, and
# FILE is whole: one of the four outputs, byte for byte; no temporary file
# is left.
locales=(hu_HU de_DE fr_FR fi_FI)
for l in "${locales[@]}"; do "$native" init --locale "$l" > "$work/expected.$l"; done
for which in n w; do
  d=$work/writers.$which
  rm -rf "$d"; mkdir -p "$d"
  mixed=0 failures=0
  for round in 1 2 3 4 5 6 7 8 9 10; do
    pids=()
    for l in "${locales[@]}"; do
      if [ $which = n ]; then "$native" init --locale "$l" --output "$d/FILE" 2>> "$d.err" &
      else env -u KESTRVOL_MODULE -u KESTRVOL_DATA wine "$windows" init --locale "$l" --output "$d/FILE" 2>> "$d.err" & fi
      pids+=($!)
    done
    for p in "${pids[@]}"; do wait "$p" || failures=$((failures + 1)); done
    whole=0
    for l in "${locales[@]}"; do cmp -s "$d/FILE" "$work/expected.$l" && whole=1; done
    [ $whole = 1 ] || mixed=$((mixed + 1))
  done
  left=$(ls "$d" | grep -vc '^FILE$')
  if [ $mixed = 0 ] && [ $failures = 0 ] && [ "$left" = 0 ]; then
    pass "four writers of one FILE at once, ten rounds ($which)"
  else
    fail "four writers of one FILE at once ($which): $mixed rounds left a mixed FILE, $failures writers failed, $left other files left: $(sort -u "$d.err" | head -2)"
  fi
done

# The Windows build: a device name as the messages file or FILE is refused
# by name (the Linux build reads and writes such names as files); a system
# message has its inserts filled in.
for entry in "show --messages nul.msg 2004-06-16|kestrvol show: nul.msg: names the Windows device NUL, not a file" \
  "check con.msg|kestrvol check: con.msg: names the Windows device CON, not a file" \
  "init --locale hu_HU --output Aux.txt|kestrvol init: Aux.txt: names the Windows device AUX, not a file" \
  "catalogue --module data/languages.msg|kestrvol catalogue: cannot load data/languages.msg: error 193 (Bad EXE format for data/languages.msg.)"; do
  IFS='|' read -r args expected <<< "$entry"
  read -r -a argv <<< "$args"
  env -u KESTRVOL_MODULE -u KESTRVOL_DATA wine "$windows" "${argv[@]}" > /dev/null 2> "$work/w.err" < /dev/null
  w_status=$?
  if [ "$w_status" = 2 ] && [ "$(cat "$work/w.err")" = "$expected" ]; then
    pass "windows: $args (exit 2: $expected)"
  else
    fail "windows: $args: exit $w_status, $(head -c 300 "$work/w.err")"
  fi
done

echo "cli-cross: $passed passed, $failed failed"
[ "$failed" = 0 ]
