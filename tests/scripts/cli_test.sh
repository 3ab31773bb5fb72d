#!/usr/bin/env bash
# The kestrvol tool as a user runs it: exact output of show, catalogue,
# check and batch, their exit statuses and their error lines.
#
# usage: tests/scripts/cli_test.sh KESTRVOL [SOURCE_ROOT]
#   KESTRVOL     the built tool (build/native/bin/kestrvol); it finds its
#                module and the bundled data next to its bin/ folder
#   SOURCE_ROOT  the source tree (default: the parent of this script's folder)
set -u
if [ $# -lt 1 ] || [ "$1" = "--help" ]; then
  echo "usage: $0 KESTRVOL [SOURCE_ROOT]"
  [ "${1:-}" = "--help" ] && exit 0 || exit 2
fi
tool=$1
root=${2:-$(cd "$(dirname "$0")/../.." && pwd)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

pass() { passed=$((passed + 1)); }
fail() {
  failed=$((failed + 1))
  echo "FAIL: $*"
}

# run ARGS...: runs the tool; $out, $err and $status hold what it did.
run() {
  "$tool" "$@" > "$work/out" 2> "$work/err" < "${stdin:-/dev/null}"
  status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

expect_status() {  # NAME STATUS
  if [ "$status" = "$2" ]; then pass; else fail "$1: exit status $status, expected $2 ($err)"; fi
}

expect_out() {  # NAME TEXT: the whole standard output
  if [ "$out" = "$2" ]; then
    pass
  else
    fail "$1: output differs"
    diff <(printf '%s\n' "$2") <(printf '%s\n' "$out") | head -n 10
  fi
}

expect_line() {  # NAME LINE: standard output holds this exact line
  if grep -qxF -- "$2" "$work/out"; then pass; else fail "$1: no line \"$2\""; fi
}

expect_match() {  # NAME PATTERN: a line of standard output matches (grep -E)
  if grep -qE -- "$2" "$work/out"; then pass; else fail "$1: no line matching /$2/"; fi
}

expect_one_error_line() {  # NAME
  local lines
  lines=$(wc -l < "$work/err")
  if [ "$lines" = 1 ] && [ -z "$out" ]; then pass; else fail "$1: $lines lines on stderr, output \"$out\""; fi
}

cd "$root" || exit 2

# ---------------------------------------------------------------------------
# show
# ---------------------------------------------------------------------------
run show 2004-06-16
expect_status "show one date" 0
expect_out "show one date" "2004-06-16: day 16238, second 1402963200; HUNDFDT with 0 decimals
  HUNDFDD    11 [ 2004.6.16.]
  HUNDFDE    12 [   4.jún.16.]
  HUNDFDN     1 [3]
  HUNDFWDX   20 [    2004. június 16.]
  HUNDFWKX   31 [       2004. június 16., szerda]
  HUNDFMN    10 [    június]
  HUNDFMY     9 [   4.jún.]
  HUNDFDT    21 [   4.jún.16. 00:00:00]
  HUNDFDWN    9 [   szerda]"

# Dates before 1960, the longest names, a date-time with decimals, the ends
# of the date range and beyond them.
run show 1848-03-15 2010-09-30T08:30:05.25 @-138054 @6589335 1582-01-07 --format HUNDFWKX \
  --format HUNDFDT --width 30
expect_status "show several" 0
for line in \
  "1848-03-15: day -40833, second -3527971200; HUNDFDT with 0 decimals" \
  "  HUNDFWKX   30 [      1848. márc.  15., szerda]" \
  "  HUNDFDT    30 [          48.márc.15. 00:00:00]" \
  "2010-09-30T08:30:05.25: day 18535, second 1601454605.25; HUNDFDT with 2 decimals" \
  "  HUNDFWKX   30 [   2010. szep.  30., csütörtök]" \
  "  HUNDFDT    30 [       10.szep.30. 08:30:05.25]" \
  "  HUNDFWKX   30 [        1582. jan.  8., péntek]" \
  "  HUNDFWKX   30 [         ****. dec.  26., kedd]" \
  "  HUNDFWKX   30 [******************************] 8001d815" \
  "  HUNDFDT    30 [******************************] 8001d815"; do
  expect_line "show several" "$line"
done

# Language 0 of the bundled data (English), --raw and the code page.
run show --highest-language 12 --format HUNDFWKX --format HUNDFDD 2010-09-16
expect_line "show English" "  HUNDFWKX   29 [ 2010 September 16., Thursday]"
expect_line "show English" "  HUNDFDD    10 [ 16.9.2010]"
run show --raw --format HUNDFMN 2004-06-16
if [ "$out" = "$(printf '2004-06-16: day 16238, second 1402963200\n  HUNDFMN    10 [    j\xfanius]')" ]; then
  pass
else
  fail "show --raw: the ISO 8859-2 bytes were not kept: $out"
fi
case "$(uname -s)" in
  MINGW* | CYGWIN*) ;;
  *)
    run show --encoding ISO-8859-1 --format HUNDFDWN 2004-06-14
    expect_line "show --encoding" "  HUNDFDWN    9 [    hétfõ]"
    ;;
esac
# @NUMBER goes to every format as it is: day 1 and second 1.
run show @1 --format HUNDFDWN --format HUNDFDT
expect_line "show raw value" "  HUNDFDWN    9 [  szombat]"
expect_line "show raw value" "  HUNDFDT    21 [   60.jan.1. 00:00:01]"
run show @nan --format HUNDFDD
expect_line "show missing value" "  HUNDFDD    11 [          .]"

# --widths all: one line per width, smallest to largest, for each format.
run show --widths all --format HUNDFMY 2004-06-16
expect_status "show --widths all" 0
expect_out "show --widths all" "2004-06-16: day 16238, second 1402963200
HUNDFMY, widths 9 to 16:
   9 [   4.jún.]
  10 [ 2004.jún.]
  11 [  2004.jún.]
  12 [   2004.jún.]
  13 [    2004.jún.]
  14 [     2004.jún.]
  15 [      2004.jún.]
  16 [       2004.jún.]"
run show --widths all 2004-06-16
# 9 formats: 1 heading, 9 format lines and sum(max - min + 1) = 10+3+8+35+38+11+8+19+12 width lines.
lines=$(wc -l < "$work/out")
if [ "$lines" = 154 ]; then pass; else fail "show --widths all, every format: $lines lines, expected 154"; fi
if grep -vE '^(2004-06-16: |HUNDF[A-Z]+, widths [0-9]+ to [0-9]+:$| {0,3}[0-9]+ \[.*\]$)' "$work/out"; then
  fail "show --widths all: lines of another shape (above)"
else
  pass
fi

# ---------------------------------------------------------------------------
# catalogue
# ---------------------------------------------------------------------------
run catalogue
expect_status "catalogue" 0
expect_out "catalogue" "format    min  max width kind dmin dmax  dec  routine
HUNDFDD     2   11    11    1    0    0    0  0 numeric year-month-day
HUNDFDE    12   14    12    1    0    0    0  1 date with month abbreviation
HUNDFDN     1    8     1    1    0    0    0  2 weekday number
HUNDFWDX    6   40    20    1    0    0    0  3 word date
HUNDFWKX    3   40    31    1    0    0    0  4 weekday and word date
HUNDFMN    10   20    10    1    0    0    0  5 month name
HUNDFMY     9   16     9    1    0    0    0  6 month and year
HUNDFDT    12   30    21    1    0    6    0  7 date and time
HUNDFDWN    9   20     9    1    0    0    0  8 weekday name"
run catalogue --highest-language 0 --double-byte
expect_line "catalogue double-byte" "HUNDFDD     9   12    10    1    0    0    0  9 numeric day-month-year"
expect_line "catalogue double-byte" "HUNDFWDX    3   80    36    1    0    0    0  3 word date"
run catalogue --messages tests/data/broken.msg --highest-language 0
expect_line "catalogue without routine" \
  "HUNDFMN     9   20     9    1    0    0    0  none (row 5 names 12)"

# ---------------------------------------------------------------------------
# check
# ---------------------------------------------------------------------------
run check data/languages.msg
expect_status "check bundled data" 0
expect_out "check bundled data" "data/languages.msg: languages 0, 13: clean"

run check tests/data/broken.msg
expect_status "check broken data" 1
p="tests/data/broken.msg: language"
for line in \
  "$p 1, message 62: missing (row 6 (HUNDFMY)): the module cannot load language 1" \
  "$p 0, message 41: byte 8 (0x2c) is neither a digit nor a blank: the numbers stop there and numbers 4 to 7 read as 0" \
  "$p 0, message 47: number 3 is 65556, over 32767: the module reads it as 20" \
  "$p 0, message 48: holds 6 of its 8 numbers: numbers 6 to 7 read as 0" \
  "$p 0, message 49: text after the 8 numbers the module reads is ignored: \"unused\"" \
  "$p 2, message 89: does not fit in the 500-byte name text: its 462 bytes come after 219 in use; the module adds nothing from it, so names 38 to 44 are empty" \
  "$p 1, message 72: the five name messages give 46 names, more than 45: name 45 is never used" \
  "$p 4, message 123: the five name messages give 44 names, fewer than 45: name 44 is empty" \
  "$p 1, message 70: holds 8 names, 7 expected (weekday names, separated by single blanks): the names after it move to other entries" \
  "$p 1, message 72: does not begin with \"!\": \"x\" is glued to the last weekday abbreviation" \
  "$p 3, message 102: name 0 (month name 1) is 300 bytes long, over 255: its length byte cannot hold it and the names after it are misread" \
  "$p 0, message 52: name 13 (month abbreviation 2) is empty: routines 1, 3, 4 and 6 and the date part of HUNDFDT write nothing in its place" \
  "$p 0, message 55: name 44 (small word 44) is empty: routine 0 writes a blank as its date separator" \
  "$p 0, message 44: row 5 names routine 12, not one of 0 to 9: format HUNDFMN writes stars with status 8001d816" \
  "$p 13, message 261: row 1 names routine 7 (date and time), which would write its own date part: the date part of HUNDFDT uses routine 1 instead" \
  "$p 0, message 42: the word-date settings do not ascend (3 9 9 18): the month name layout is never chosen" \
  "$p 4, format HUNDFWDX: the long date layout of routine 3 composes up to 87 bytes (2010-09-27 at width 18), more than its 80-byte text: the module keeps the first 80" \
  "$p 0, message 39: format HUNDFDD: default width 15 lies outside its widths 9 to 12" \
  "$p 13, format HUNDFMY, width 10: text cut: 2010-09-27 needs 11 bytes; the field shows \"2010.Septe\"" \
  "$p 13, format HUNDFDT, width 12: date part cut: 2010-09-27 needs 12 bytes, the date area holds 11; the field shows \" 10.Septem27\""; do
  expect_line "check broken data" "$line"
done
# Nothing but findings and the summary; a clean language has none.
if grep -vE '^tests/data/broken\.msg: (language [0-9]+, (message [0-9]+|format HUNDF[A-Z]+(, width [0-9]+)?): |languages 0, 1, 2, 3, 4, 13: [0-9]+ findings$)' "$work/out"; then
  fail "check broken data: lines of another shape (above)"
else
  pass
fi
# The date and time with its time part: with row 1 naming routine 9, width
# 12 shows the whole date (no "text cut" for the blank before an absent
# time), width 22 writes less of the time than width 21; two default
# decimals that narrower widths drop.
run check tests/data/check_date_time.msg --highest-language 1
expect_status "check date and time" 1
p="tests/data/check_date_time.msg: language"
expect_out "check date and time" "$p 0, format HUNDFDT, width 22: writes less of the time than the width below it: the hours and minutes against the hours, minutes and seconds at width 21 (2010-01-25); the field shows \"      25.1.2010. 08:30\"
$p 1, format HUNDFDT: widths 20 to 21 write 0 of the 2 default decimals with the seconds; the others are dropped
$p 1, format HUNDFDT: width 22 writes 1 of the 2 default decimals with the seconds; the others are dropped
tests/data/check_date_time.msg: languages 0, 1: 3 findings"

# The languages above the highest language are not checked.
run check tests/data/broken.msg --highest-language 0
expect_status "check language 0 only" 1
if grep -q "language 13" "$work/out"; then fail "check --highest-language 0 checked language 13"; else pass; fi

printf '# comments only\n1:not language data\n' > "$work/empty.msg"
run check "$work/empty.msg"
expect_status "check without language data" 2
expect_one_error_line "check without language data"
printf '39:0 2\n39:again\n' > "$work/twice.msg"
run check "$work/twice.msg"
expect_status "check malformed file" 2
expect_one_error_line "check malformed file"

# ---------------------------------------------------------------------------
# batch
# ---------------------------------------------------------------------------
# A bad line between good ones: no output line, one error line, exit 1.
printf 'HUNDFDD 11 0 16238\nHUNDFXX 11 0 16238\nHUNDFDT 25 2 1402993805.25\n' > "$work/in"
stdin=$work/in run batch
expect_status "batch with a bad line" 1
# Batch writes the field's bytes as they are: ISO 8859-2 here.
expect_out "batch with a bad line" "$(printf '00000000 [ 2004.6.16.]\n00000000 [    4.j\xfan.16. 08:30:05.25]')"
if [ "$err" = 'error: 2: unknown format "HUNDFXX"' ]; then pass; else fail "batch error line: $err"; fi

# Every reason a line can be bad; the good last line is still served.
printf 'HUNDFDD 0 0 1\nHUNDFDD 1001 0 1\nHUNDFDD x 0 1\nHUNDFDD 5 y 1\nHUNDFDD 5 0 1z\n\nHUNDFDD 5 0\nHUNDFDD 5 0 1 2\nHUNDFDN 1 0 3' > "$work/in"
stdin=$work/in run batch
expect_status "batch bad lines" 1
expect_out "batch bad lines" "00000000 [1]"
expected_err='error: 1: width "0" outside 1 to 1000
error: 2: width "1001" outside 1 to 1000
error: 3: width "x" is not an integer
error: 4: decimals "y" is not an integer
error: 5: unreadable number "1z"
error: 6: empty line; expected FORMAT WIDTH DECIMALS VALUE
error: 7: expected FORMAT WIDTH DECIMALS VALUE, got 3 fields
error: 8: extra text after VALUE: "2"'
if [ "$err" = "$expected_err" ]; then pass; else fail "batch reasons: $err"; fi

# Widths 1 and 1000, nan, inf, -inf, out of range, tabs and "\r\n".
printf 'HUNDFMN 1 0 16238\nHUNDFMN 1000 0 16238\nHUNDFDD 3 0 nan\nHUNDFDD 3 0 inf\nHUNDFDD 3 0 -inf\nHUNDFDD 3 0 -138054.5\n\tHUNDFDN  1\t0 3 \r\n' > "$work/in"
stdin=$work/in run batch
expect_status "batch edge values" 0
mapfile -t got < "$work/out"
[ "${got[0]}" = "00000000 [j]" ] && pass || fail "batch width 1: ${got[0]}"
wide="00000000 [$(printf '%994s' '')$(printf 'j\xfanius')]"
[ "${got[1]}" = "$wide" ] && [ "${#got[1]}" = 1011 ] && pass || fail "batch width 1000: ${#got[1]} bytes"
[ "${got[2]}" = "00000000 [  .]" ] && [ "${got[3]}" = "00000000 [  .]" ] && [ "${got[4]}" = "00000000 [  .]" ] &&
  pass || fail "batch nan/inf/-inf: ${got[2]} ${got[3]} ${got[4]}"
[ "${got[5]}" = "8001d815 [***]" ] && pass || fail "batch out of range: ${got[5]}"
[ "${got[6]}" = "00000000 [1]" ] && [ "${#got[@]}" = 7 ] && pass || fail "batch tabs and CRLF: ${got[6]:-none}"

# A field that holds "]": the field is exactly WIDTH bytes between the
# markers, whatever bytes it holds.
sed 's/^51:January /51:Jan]ry /' data/languages.msg > "$work/bracket.msg"
printf 'HUNDFMN 9 0 1\nHUNDFMN 3 0 1\n' > "$work/in"
stdin=$work/in run batch --messages "$work/bracket.msg" --highest-language 0
expect_status "batch field with ]" 0
expect_out "batch field with ]" "00000000 [   Jan]ry]
00000000 [Jan]"

# ---------------------------------------------------------------------------
# help, bad options, unreadable files
# ---------------------------------------------------------------------------
for command in "" show catalogue check batch; do
  # shellcheck disable=SC2086
  run $command --help
  expect_status "--help ${command:-(tool)}" 0
  case "$out" in usage:*) pass ;; *) fail "--help ${command:-(tool)}: no usage" ;; esac
done

while IFS='|' read -r name args; do
  [ -n "$name" ] || continue
  read -r -a argv <<< "$args"
  run "${argv[@]}"
  expect_status "$name" 2
  expect_one_error_line "$name"
done << 'EOF'
no command|
unknown command|frobnicate
show bad option|show --frobnicate 2004-06-16
show no value|show
show bad date|show 2004-02-30
show bad value|show 16238
show width 0|show --width 0 2004-06-16
show both width options|show --width 9 --widths all 2004-06-16
show unknown format|show --format HUNDFXX 2004-06-16
show unknown encoding|show --encoding NO-SUCH-CODE-PAGE 2004-06-16
show unreadable messages|show --messages /nonexistent/x.msg 2004-06-16
catalogue bad option|catalogue --frobnicate
catalogue unreadable messages|catalogue --messages /nonexistent/x.msg
check bad option|check --frobnicate data/languages.msg
check no file|check
check unreadable file|check /nonexistent/x.msg
batch bad option|batch --frobnicate
batch unreadable messages|batch --messages /nonexistent/x.msg
batch bad highest language|batch --highest-language x
version bad option|--version --frobnicate
version unreadable module|--version --module /nonexistent/kestrvol.so
EOF

# --version: the tool's version, then the module's image information; the
# release text is the tool's major and minor number.
run --version
expect_status "version" 0
tool_version=$(sed -n '1s/^kestrvol \([0-9][0-9.]*\)$/\1/p' "$work/out")
if [[ $tool_version =~ ^([0-9])\.([0-9]+)\.[0-9]+$ ]]; then
  pass
  expect_line "version: release text" "$(printf '  release:    %s.%02d' "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}")"
else
  fail "version: first line \"$(head -n 1 "$work/out")\" is not \"kestrvol MAJOR.MINOR.PATCH\""
fi
expect_match "version: build text of sixteen characters" '^  build:      .{16}$'
expect_match "version: build date" '^  build date: (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-3][0-9] [0-9]{4}$'
expect_match "version: the notice begins with a blank" '^  notice:     [^ ]'
run --version --help
expect_status "version --help" 0
expect_match "version --help" '^usage: kestrvol --version'
# ---------------------------------------------------------------------------
# Limits and error paths: one error line and the status, whatever the case
# (tests/cli_cross.sh runs the same cases on both builds)
# ---------------------------------------------------------------------------
mkdir "$work/folder.msg"
module=${KESTRVOL_MODULE:-$(dirname "$tool")/../kestrvol.so}
head -c 10000 "$module" > "$work/cut.so"
# The first loadable segment the cut file does not hold, as readelf lists them.
segment_end=$(readelf -lW "$module" | while read -r type offset _ _ size _; do
  [ "$type" = LOAD ] && [ $((offset + size)) -gt 10000 ] && { echo $((offset + size)); break; }
done)
sed 's/^265:5 10 0 20 0 10 0 0/265:5 10 0 32767 0 10 0 0/' data/languages.msg > "$work/wide.msg"
messages_limit="larger than 16777216 bytes, the limit for a messages file"
no_room="cannot write the output (No space left on device)"
# NAME|ENV (NAME=VALUE or -)|ARGS|OUTPUT (file; full: /dev/full; head: | head -1)|STATUS|ERROR LINE
while IFS='|' read -r name setting args output expected_status expected_err; do
  [ -n "$name" ] || continue
  read -r -a argv <<< "$args"
  environment=()
  [ "$setting" != - ] && environment=("$setting")
  case "$output" in
    file) env "${environment[@]}" "$tool" "${argv[@]}" > "$work/out" 2> "$work/err" < /dev/null
          status=$? ;;
    full) env "${environment[@]}" "$tool" "${argv[@]}" > /dev/full 2> "$work/err" < /dev/null
          status=$?; : > "$work/out" ;;
    head) env "${environment[@]}" "$tool" "${argv[@]}" 2> "$work/err" < /dev/null | head -1 > /dev/null
          status=${PIPESTATUS[0]}; : > "$work/out" ;;
  esac
  out=$(cat "$work/out")
  err=$(cat "$work/err")
  expect_status "$name" "$expected_status"
  expect_one_error_line "$name"
  [ "$err" = "$expected_err" ] && pass || fail "$name: error line \"$err\", expected \"$expected_err\""
done << TABLE
messages file is a folder|-|show --messages $work/folder.msg 2004-06-16|file|2|kestrvol show: $work/folder.msg: cannot read (Is a directory)
check a folder|-|check $work/folder.msg|file|2|kestrvol check: $work/folder.msg: cannot read (Is a directory)
bundled data is a folder|KESTRVOL_DATA=$work/folder.msg|catalogue|file|2|kestrvol catalogue: $work/folder.msg: cannot read (Is a directory)
messages file without end|-|show --messages /dev/zero 2004-06-16|file|2|kestrvol show: /dev/zero: $messages_limit
check a file without end|-|check /dev/zero|file|2|kestrvol check: /dev/zero: $messages_limit
bundled data without end|KESTRVOL_DATA=/dev/zero|batch|file|2|kestrvol batch: /dev/zero: $messages_limit
module file cut short|-|catalogue --module $work/cut.so|file|2|kestrvol catalogue: cannot load $work/cut.so: the file is cut short: 10000 bytes, a loadable segment ends at byte $segment_end
show to a closed pipe|-|show --raw --widths all --format HUNDFMN --messages $work/wide.msg 2004-06-16|head|2|kestrvol show: cannot write the output (Broken pipe)
show to a full disk|-|show 2004-06-16|full|2|kestrvol show: $no_room
catalogue to a full disk|-|catalogue|full|2|kestrvol catalogue: $no_room
check to a full disk|-|check data/languages.msg|full|2|kestrvol check: $no_room
--help to a full disk|-|--help|full|2|kestrvol: $no_room
show --help to a full disk|-|show --help|full|2|kestrvol show: $no_room
catalogue --help to a full disk|-|catalogue --help|full|2|kestrvol catalogue: $no_room
check --help to a full disk|-|check --help|full|2|kestrvol check: $no_room
batch --help to a full disk|-|batch --help|full|2|kestrvol batch: $no_room
TABLE

# Batch lines: 4096 bytes is a line, 4097 a bad line, in the middle and as
# a last line without "\n"; the lines after them are served.
printf 'HUNDFDD 11 0 1\nHUNDFDD%4083s11 0 2\nHUNDFDD%4084s11 0 3\nHUNDFDD 11 0 4\nHUNDFDD%4084s11 0 5' '' '' '' \
  > "$work/in"
stdin=$work/in run batch
expect_status "batch line limit" 1
expect_out "batch line limit" "00000000 [  1960.1.2.]
00000000 [  1960.1.3.]
00000000 [  1960.1.5.]"
expected_err='error: 3: line longer than 4096 bytes, the limit for a request line
error: 5: line longer than 4096 bytes, the limit for a request line'
[ "$err" = "$expected_err" ] && pass || fail "batch line limit: $err"

# Bounded memory: a 300 MB line without "\n", and every width up to 32767
# (half a gigabyte of output), in 150 MB of address space. A tool built with
# AddressSanitizer reserves terabytes of address space for itself, so there
# the cases run without the limit.
address_limit=150000
if ldd "$tool" 2>/dev/null | grep -q libasan; then address_limit=unlimited; fi
( ulimit -v $address_limit; head -c 300000000 /dev/zero | "$tool" batch > "$work/out" 2> "$work/err" )
status=$?
expect_status "batch endless line in bounded memory" 1
[ "$(cat "$work/err")" = "error: 1: line longer than 4096 bytes, the limit for a request line" ] &&
  pass || fail "batch endless line: $(head -c 300 "$work/err")"
( ulimit -v $address_limit; "$tool" show --widths all --format HUNDFMN --messages "$work/wide.msg" 2004-06-16 \
    2> "$work/err" | { head -2; tail -1; } > "$work/out"; exit "${PIPESTATUS[0]}" )
status=$?
expect_status "show every width up to 32767 in bounded memory" 0
[ "$(head -2 "$work/out")" = "2004-06-16: day 16238, second 1402963200
HUNDFMN, widths 10 to 32767:" ] && [ "$(tail -1 "$work/out")" = "32767 [$(printf '%32761s' '')június]" ] &&
  pass || fail "show every width up to 32767: $(head -c 300 "$work/out")"

echo "cli: $passed passed, $failed failed"
[ "$failed" = 0 ]
