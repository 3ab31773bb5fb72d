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
. "$(dirname "$0")/closed_pipe.sh"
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

# --widths W,W,...: the lines of --widths all for the widths listed, in the
# order given, outside the format's widths too.
run show --widths 16,9,3 --format HUNDFMY 2004-06-16
expect_status "show --widths list" 0
expect_out "show --widths list" "2004-06-16: day 16238, second 1402963200
HUNDFMY, widths 9 to 16:
  16 [       2004.jún.]
   9 [   4.jún.]
   3 [4.j]"

# --sample: twelve dates of 2010, one in each month, the weekdays Monday to
# Sunday in turn: every month name and weekday name of the data shows.
sample_dates="2010-01-11 2010-02-16 2010-03-10 2010-04-15 2010-05-14 2010-06-12 2010-07-11 2010-08-16 2010-09-14 2010-10-13 2010-11-11 2010-12-10"
run show --sample --format HUNDFWKX --width 31 --highest-language 12
expect_status "show --sample" 0
expect_out "show --sample" "sample: $sample_dates
HUNDFWKX, widths 3 to 40:
  31 2010-01-11 Mon [       2010 January 11., Monday]
  31 2010-02-16 Tue [     2010 February 16., Tuesday]
  31 2010-03-10 Wed [      2010 March 10., Wednesday]
  31 2010-04-15 Thu [       2010 April 15., Thursday]
  31 2010-05-14 Fri [           2010 May 14., Friday]
  31 2010-06-12 Sat [        2010 June 12., Saturday]
  31 2010-07-11 Sun [          2010 July 11., Sunday]
  31 2010-08-16 Mon [        2010 August 16., Monday]
  31 2010-09-14 Tue [    2010 September 14., Tuesday]
  31 2010-10-13 Wed [    2010 October 13., Wednesday]
  31 2010-11-11 Thu [    2010 November 11., Thursday]
  31 2010-12-10 Fri [      2010 December 10., Friday]"
# The sample dates are what they claim: each a month of 2010 in turn, from
# the 10th on, on the weekday after the one before (show's own date parser
# and HUNDFDN, the module's weekday number 1 = Monday, tell).
i=0
for d in $sample_dates; do
  run show --format HUNDFDN "$d"
  expected_month=$(printf '%02d' $((i + 1)))
  weekday=$(sed -n 's/^  HUNDFDN .*\[\(.\)\]$/\1/p' "$work/out")
  day=${d:8:2}
  if [ "${d:0:8}" = "2010-$expected_month-" ] && [ "$weekday" = $((i % 7 + 1)) ] && [ "$day" -ge 10 ] &&
     [ "$day" -le 16 ]; then pass; else fail "show --sample: date $d is not month $((i + 1)) on weekday $((i % 7 + 1)) ($weekday)"; fi
  i=$((i + 1))
done
# Every width of every format by default: 1 heading, 9 format lines and
# 144 widths of 12 dates; HUNDFDT's decimals in the heading.
run show --sample
lines=$(wc -l < "$work/out")
if [ "$lines" = 1738 ]; then pass; else fail "show --sample, every format: $lines lines, expected 1738"; fi
expect_line "show --sample, every format" "sample: $sample_dates; HUNDFDT with 0 decimals"
if grep -vE '^(sample: |HUNDF[A-Z]+, widths [0-9]+ to [0-9]+:$| {0,3}[0-9]+ 2010-[01][0-9]-1[0-6] (Mon|Tue|Wed|Thu|Fri|Sat|Sun) \[.*\]( [0-9a-f]{8})?$)' "$work/out"; then
  fail "show --sample: lines of another shape (above)"
else
  pass
fi
run show --sample --format HUNDFMN --widths 9,20
expect_line "show --sample, widths listed" "   9 2010-09-14 Tue [szeptembe]"
expect_line "show --sample, widths listed" "  20 2010-09-14 Tue [          szeptember]"
if [ "$(wc -l < "$work/out")" = 26 ]; then pass; else fail "show --sample --widths 9,20: $(wc -l < "$work/out") lines"; fi

# A language 13 without one message: the module formats with language 0,
# and show, catalogue and batch say so on standard error, exit status 0.
LC_ALL=C grep -av '^265:' tests/data/check_clean.msg > "$work/incomplete.msg"
fallback="kestrvol: warning: $work/incomplete.msg: language 13 (messages 260 to 276) lacks message 265: the module formats with language 0"
for command in "show --format HUNDFDD 2004-06-16" "catalogue" "batch"; do
  # shellcheck disable=SC2086
  stdin=/dev/null run $command --messages "$work/incomplete.msg"
  expect_status "$command, language 13 incomplete" 0
  [ "$err" = "$fallback" ] && pass || fail "$command, language 13 incomplete: error \"$err\""
done
# A byte-order mark is named, not quoted.
{ printf '\xef\xbb\xbf'; cat data/languages.msg; } > "$work/bom.msg"
run show --messages "$work/bom.msg" 2004-06-16
expect_status "show, a byte-order mark" 2
[ "$err" = "kestrvol show: $work/bom.msg: begins with a UTF-8 byte-order mark (the bytes ef bb bf), which the host's reader takes for text of the first line; drop it (tail -c +4 $work/bom.msg > NEW), or read the file with --input-encoding UTF-8 if it is UTF-8 text" ] &&
  pass || fail "show, a byte-order mark: error \"$err\""

# now and today: the machine's clock in UTC. Only the shape and the
# agreement of the heading with the fields are tested, never the date.
run show now today --format HUNDFDD --format HUNDFDT
expect_status "show now today" 0
now_re='^now \(([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2}) UTC\): day (-?[0-9]+), second (-?[0-9]+); HUNDFDT with 0 decimals$'
today_re='^today \(([0-9]{4})-([0-9]{2})-([0-9]{2}) UTC\): day (-?[0-9]+), second (-?[0-9]+); HUNDFDT with 0 decimals$'
mapfile -t got < "$work/out"
if [[ ${got[0]} =~ $now_re ]]; then
  r=("${BASH_REMATCH[@]}")
  now_day=${r[7]}
  y=$((10#${r[1]})) m=$((10#${r[2]})) d=$((10#${r[3]}))
  seconds_of_day=$((10#${r[4]} * 3600 + 10#${r[5]} * 60 + 10#${r[6]}))
  [ "${r[8]}" = $((now_day * 86400 + seconds_of_day)) ] && pass || fail "show now: second ${r[8]} is not day $now_day at ${r[4]}:${r[5]}:${r[6]}"
  [ "${got[1]}" = "$(printf '  HUNDFDD    11 [%11s]' "$y.$m.$d.")" ] && pass || fail "show now: HUNDFDD \"${got[1]}\" is not $y.$m.$d."
  [[ ${got[2]} == *" ${r[4]}:${r[5]}:${r[6]}]" ]] && pass || fail "show now: HUNDFDT \"${got[2]}\" is not at ${r[4]}:${r[5]}:${r[6]}"
else
  fail "show now: heading \"${got[0]}\""
fi
if [[ ${got[4]:-} =~ $today_re ]]; then
  today_day=${BASH_REMATCH[4]}
  [ "${BASH_REMATCH[5]}" = $((today_day * 86400)) ] && pass || fail "show today: not midnight: ${got[4]}"
  # The same day as now, or the next when the clock passed midnight between.
  [ $((today_day - ${now_day:-0})) -ge 0 ] && [ $((today_day - ${now_day:-0})) -le 1 ] && pass ||
    fail "show today: day $today_day, now day ${now_day:-none}"
  [[ ${got[6]} == *" 00:00:00]" ]] && pass || fail "show today: HUNDFDT \"${got[6]}\""
else
  fail "show today: heading \"${got[4]:-none}\""
fi

# The 24:00:00 rule: a time that rounds up past 23:59:59 is written
# 24:00:00 on the same date (the help says so too).
run show --format HUNDFDT --width 30 --decimals 3 1999-12-31T23:59:59.9996
expect_line "show 24:00:00" "  HUNDFDT    30 [       99.dec.31. 24:00:00.000]"
run show --help
expect_match "show --help gives the 24:00:00 rule" 'is written 24:00:00 on'

# --highest-language is the locale record's signed 16-bit number: any
# number below 13 loads language 0.
run show --highest-language -32768 --format HUNDFDD 2010-09-16
expect_status "show --highest-language -32768" 0
expect_line "show --highest-language -32768" "  HUNDFDD    10 [ 16.9.2010]"

# A messages file typed in UTF-8 (with or without a byte-order mark) gives
# with --input-encoding UTF-8 the very bytes of the bundled ISO 8859-2 data.
iconv -f ISO-8859-2 -t UTF-8 data/languages.msg > "$work/utf8.msg"
{ printf '\xef\xbb\xbf'; cat "$work/utf8.msg"; } > "$work/bom.msg"
run show 2004-06-16 2010-09-30T08:30:05
bundled_show=$out
printf 'HUNDFWKX 31 0 18535\nHUNDFMN 10 0 18535\nHUNDFDWN 9 0 18535\n' > "$work/in"
stdin=$work/in run batch
bundled_batch=$out
for file in utf8.msg bom.msg; do
  run show --input-encoding UTF-8 --messages "$work/$file" 2004-06-16 2010-09-30T08:30:05
  expect_status "show --input-encoding UTF-8 ($file)" 0
  [ "$out" = "$bundled_show" ] && pass || fail "show --input-encoding UTF-8 ($file): output differs from the bundled data's"
  stdin=$work/in run batch --input-encoding utf8 --messages "$work/$file"
  [ "$out" = "$bundled_batch" ] && pass || fail "batch --input-encoding utf8 ($file): fields differ from the bundled data's"
done
run check "$work/utf8.msg" --input-encoding UTF-8
expect_out "check --input-encoding UTF-8" "$work/utf8.msg: languages 0, 13: clean"
# Another built-in code page: CP1250 holds "ő" at 0xF5 as ISO 8859-2 does,
# and shows it back as UTF-8.
run show --input-encoding UTF-8 --encoding CP1250 --messages "$work/utf8.msg" --format HUNDFDWN 2004-06-14
expect_line "show --encoding CP1250" "  HUNDFDWN    9 [    hétfő]"
run show --encoding latin1 --format HUNDFDWN 2004-06-14
expect_line "show --encoding latin1, built in" "  HUNDFDWN    9 [    hétfõ]"
# A byte the code page leaves undefined (0x81 in CP1252) shows as U+FFFD.
LC_ALL=C sed 's/^274:[^ ]*/274:h\x81tf/' data/languages.msg > "$work/undefined_byte.msg"
run show --messages "$work/undefined_byte.msg" --encoding windows-1252 --format HUNDFDWN 2004-06-14
expect_line "show, a byte the code page leaves undefined" "  HUNDFDWN    9 [     h�tf]"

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
  "$p 0, message 47: number 3 is 65556, over 32767: the module reads it as 20 (in 16 bits, wrapping)" \
  "$p 1, messages 56 to 72: never loaded: the module asks for language 13 and, when the host has none, for language 0; number the messages from 260 or 39" \
  "$p 4, messages 107 to 123: never loaded: the module asks for language 13 and, when the host has none, for language 0; number the messages from 260 or 39" \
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
if grep -vE '^tests/data/broken\.msg: (language [0-9]+, (messages? [0-9]+( to [0-9]+)?|format HUNDF[A-Z]+(, width [0-9]+|, widths [0-9]+ to [0-9]+)?): |languages 0, 1, 2, 3, 4, 13: [0-9]+ findings$)' "$work/out"; then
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
$p 1, messages 56 to 72: never loaded: the module asks for language 13 and, when the host has none, for language 0; number the messages from 260 or 39
$p 1, format HUNDFDT: widths 20 to 21 write 0 of the 2 default decimals with the seconds; the others are dropped
$p 1, format HUNDFDT: width 22 writes 1 of the 2 default decimals with the seconds; the others are dropped
tests/data/check_date_time.msg: languages 0, 1: 4 findings"

# Findings with their cause first: each fixture is tests/data/check_clean.msg
# (clean) with one mistake; the findings that follow from the cause are
# folded into its line. FIXTURE|STATUS|WHOLE OUTPUT, each line after
# "FILE: ", lines separated by "@@"
while IFS='|' read -r fixture want text; do
  [ -z "$fixture" ] && continue
  f=tests/data/$fixture
  run check "$f"
  expect_status "check $fixture" "$want"
  expect_out "check $fixture" "$f: ${text//@@/$'\n'$f: }"
done <<'EOF'
check_clean.msg|0|languages 0, 13: clean
check_utf8.msg|1|the messages are UTF-8 text (message 272 holds "ä" as the bytes c3 a4, 2 messages hold such sequences): the module takes each byte for a character and routines 3 and 4 map the bytes after the first; convert the file to its code page ISO-8859-2: iconv -f UTF-8 -t ISO-8859-2 tests/data/check_utf8.msg > NEW (or have the tool convert it as it reads: --input-encoding UTF-8), and 5 findings that follow from it@@languages 0, 13: 1 finding
check_bom.msg|1|begins with a UTF-8 byte-order mark (ef bb bf), which the host's reader takes for text of the first line and refuses the file (tests/data/check_bom.msg:1: no ":" after the message number); drop the mark: tail -c +4 tests/data/check_bom.msg > NEW@@languages 0, 13: 1 finding
check_language.msg|1|no language 0 (messages 39 to 55): the module reads language 0 when the host's highest language is below 13 or language 13 is incomplete, and such a host gets no data from this file; add it (kestrvol init writes English as language 0)@@language 1, messages 56 to 72: never loaded: the module asks for language 13 and, when the host has none, for language 0; number the messages from 260 or 39@@language 1: 2 findings
check_capitals.msg|1|language 13, message 273: month abbreviation 1 "JAN." (and 11 more) holds capitals after its first letter: routines 3 and 4 write it "Jan." through the host's mapping table, routines 1 and 6 and the date part of HUNDFDT as it stands; write the letters after the first as routines 3 and 4 do@@languages 0, 13: 1 finding
check_blank_edge.msg|1|language 13, message 272: the line ends with a blank (after "December"), which makes an empty name that moves every later name one entry on, and 11 findings that follow from it@@language 13, message 274: the line begins with a blank (before "Monday"), which makes an empty name that moves every later name one entry on, and 1 finding that follows from it@@languages 0, 13: 2 findings
check_wrap.msg|1|language 13, message 265: number 3 is 4294967305, over 32767: the module reads it as 9 (in 16 bits, wrapping)@@language 13, message 268: number 1 is 99999, over 32767: the module reads it as -31073 (in 16 bits, wrapping), and 2 findings that follow from it@@languages 0, 13: 2 findings
EOF
# Each repair command check prints, pasted as it stands (NEW the file it
# writes): the file it writes checks clean and reads as its code page.
# A file in UTF-8, with and without a declared code page and a byte-order
# mark; a file already in its code page with a mark; a name with a blank.
bom=$'\xef\xbb\xbf'
declared="# encoding: ISO-8859-1"
mkdir -p "$work/repair"
cp tests/data/check_utf8.msg "$work/repair/utf8.msg"
cp tests/data/check_utf8.msg "$work/repair/with blank.msg"
cp tests/data/check_bom.msg "$work/repair/bom_ascii.msg"
{ echo "$declared"; cat tests/data/check_utf8.msg; } > "$work/repair/declared.msg"
{ printf '%s' "$bom"; cat "$work/repair/declared.msg"; } > "$work/repair/declared_bom.msg"
{ printf '%s' "$bom"; iconv -f UTF-8 -t ISO-8859-1 "$work/repair/declared.msg"; } > "$work/repair/latin1_bom.msg"
while IFS='|' read -r fixture code_page word; do
  [ -z "$fixture" ] && continue
  f=$work/repair/$fixture
  run check "$f"
  expect_status "check $fixture before its repair" 1
  command=$(grep -m1 -o -E '(tail -c \+4|iconv -f UTF-8) .* > NEW' "$work/out" | sed 's/ > NEW.*$/ > NEW/')
  [ -n "$command" ] && pass || fail "check $fixture: no repair command in: $(cat "$work/out")"
  rm -f "$work/repair/NEW"
  (cd "$work/repair" && bash -c "${command//"$work/repair/"/}") && pass || fail "repair of $fixture: $command"
  run check "$work/repair/NEW"
  expect_status "check $fixture after its repair ($command)" 0
  iconv -f "$code_page" -t UTF-8 "$work/repair/NEW" | grep -q "$word" && pass ||
    fail "repair of $fixture: no $word in $code_page"
done <<'REPAIRS'
utf8.msg|ISO-8859-2|März
with blank.msg|ISO-8859-2|März
bom_ascii.msg|ISO-8859-2|January
declared.msg|ISO-8859-1|März
declared_bom.msg|ISO-8859-1|März
latin1_bom.msg|ISO-8859-1|März
REPAIRS

# The code page a file declares in its first line: show converts by it,
# an --encoding that names another is an error naming both, one that names
# the same is taken; the host's mapping table follows it (check's capitals
# finding with it): Cyrillic abbreviations in ISO-8859-5 are lower case
# there, not in the ISO-8859-2 a file without a declaration is read in.
iconv -f UTF-8 -t ISO-8859-1 "$work/repair/declared.msg" > "$work/latin1.msg"
run show --messages "$work/latin1.msg" --format HUNDFMN --width 9 2010-03-16
expect_status "show a declared code page" 0
expect_line "show a declared code page" "  HUNDFMN     9 [     März]"
run show --messages "$work/latin1.msg" --encoding latin1 --format HUNDFMN --width 9 2010-03-16
expect_line "show with the declared code page given" "  HUNDFMN     9 [     März]"
run show --messages "$work/latin1.msg" --encoding ISO-8859-2 2010-03-16
expect_status "show with another code page given" 2
[ "$err" = "kestrvol show: $work/latin1.msg: --encoding ISO-8859-2, but the file declares ISO-8859-1 in its first line; drop --encoding or change the declaration (see kestrvol show --help)" ] &&
  pass || fail "show with another code page given: $err"
{ echo "# encoding: UTF-8"; cat tests/data/check_clean.msg; } > "$work/utf8_declared.msg"
run catalogue --messages "$work/utf8_declared.msg"
expect_status "catalogue of a file declaring UTF-8" 2
[ "$err" = "kestrvol catalogue: $work/utf8_declared.msg:1:13: the file declares the code page UTF-8, which takes up to 6 bytes a character; the host's text is single- or double-byte" ] &&
  pass || fail "catalogue of a file declaring UTF-8: $err"
{ echo "# encoding: ISO-8859-5"
  sed 's/^273:.*/273:янв. фев. мар. апр. май. июн. июл. авг. сен. окт. ноя. дек./' tests/data/check_clean.msg
} | iconv -f UTF-8 -t ISO-8859-5 > "$work/cyrillic.msg"
run check "$work/cyrillic.msg"
expect_status "check Cyrillic abbreviations in their declared code page" 0
tail -n +2 "$work/cyrillic.msg" > "$work/cyrillic_undeclared.msg"
run check "$work/cyrillic_undeclared.msg"
expect_status "check Cyrillic abbreviations read as ISO-8859-2" 1
run check --encoding ISO-8859-5 "$work/cyrillic_undeclared.msg"
expect_status "check Cyrillic abbreviations with --encoding ISO-8859-5" 0

# --suggest: the rows as messages to paste. The bundled data are clean, so
# every row stays as it is; pasted into the file, check finds it clean.
run check --suggest data/languages.msg
expect_status "check --suggest" 0
grep -aE '^[0-9]+:' data/languages.msg | awk -F: '$1 < 272 && !($1 >= 51 && $1 <= 55)' > "$work/bundled_rows.txt"
if diff <(grep -E '^[0-9]+:' "$work/out" | sort) <(sort "$work/bundled_rows.txt") > /dev/null; then pass; else fail "check --suggest: the bundled rows changed"; fi
grep -E '^[0-9]+:' "$work/out" > "$work/rows.txt"
awk -F: 'NR == FNR { row[$1] = $0; next } /^[0-9]+:/ && ($1 in row) { print row[$1]; next } { print }' \
  "$work/rows.txt" data/languages.msg > "$work/suggested.msg"
run check "$work/suggested.msg"
expect_status "check of the suggested rows" 0
# --suggest on check_clean.msg with one change each (a sed script): the rows
# it prints keep what the author set where no finding concerns it, mend
# what does, and pasted into the file check clean; or it exits 1 naming
# what it could not do. CASE|SED SCRIPT|STATUS|A LINE OF ITS OUTPUT
while IFS='|' read -r name script want line; do
  [ -z "$name" ] && continue
  LC_ALL=C sed "$script" tests/data/check_clean.msg > "$work/suggest_case.msg"
  run check --suggest "$work/suggest_case.msg"
  expect_status "check --suggest, $name" "$want"
  expect_line "check --suggest, $name" "${line//WORK/$work}"
  [ "$want" = 0 ] || continue
  grep -E '^[0-9]+:' "$work/out" > "$work/rows.txt"
  awk -F: 'NR == FNR { row[$1] = $0; next } /^[0-9]+:/ && ($1 in row) { print row[$1]; next } { print }' \
    "$work/rows.txt" "$work/suggest_case.msg" > "$work/suggest_pasted.msg"
  run check "$work/suggest_pasted.msg"
  expect_status "check --suggest, $name: pasted" 0
done <<'EOF'
a valid wider width stays|s/^265:5 9 0 9 0 9 0 0$/265:5 9 0 20 0 9 0 0/|0|265:5 9 0 20 0 9 0 0
a setting in the glued band|s/^263:3 4 0 18 0 18 0 0 0 4 9 13 18$/263:3 4 0 18 0 18 0 0 0 4 9 13 17/|0|263:3 4 0 18 0 18 0 0 0 4 9 13 18
default decimals outside the decimals|s/^267:7 12 0 27 6 20 0 0$/267:7 12 0 27 6 20 9 0/|0|267:7 12 0 27 6 20 0 0
names shifted by a blank|s/^272:/272: /|1|# none: the month names give 13 names, 12 expected, so names stand in other entries and widths computed from them would be wrong; mend the names first (kestrvol check WORK/suggest_case.msg tells more)
a width the pasted rows cannot mend|s/^273:Jan\./273:January/|1|# HUNDFDT, width 12: date part cut: 2010-01-25 needs 13 bytes, the date area holds 11 (month abbreviation 1)
EOF

# Findings that a reader sees: a month name run into the day at a width
# the settings allow, a tab inside a name line.
LC_ALL=C sed 's/^263:3 4 0 18 0 18 0 0 0 4 9 13 18$/263:3 4 0 18 0 18 0 0 0 4 9 13 17/; s/^275:Mon Tue/275:Mon\tTue/' \
  tests/data/check_clean.msg > "$work/reader.msg"
run check "$work/reader.msg"
expect_status "check what a reader sees" 1
expect_line "check what a reader sees" "$work/reader.msg: language 13, format HUNDFWDX: width 17 runs the month name into the day (\"2010January25.\"): a reader takes it for a typing error; start the layout that writes the month name at a width that keeps the blank (kestrvol check --suggest computes such settings)"
expect_line "check what a reader sees" "$work/reader.msg: language 13, message 275: weekday abbreviations: a tab (byte 0x09) at byte 4, inside \"Mon?Tue\" (shown as \"?\"): the loader keeps it in the name, where a reader sees no such character; put a blank or nothing"

# A double-byte code page: widths the rows allow that end the field inside a
# two-byte character (HUNDFMN from width 1, and HUNDFDT's date area with a
# nine-byte abbreviation), consecutive widths in one finding; at init's
# smallest width the same names check clean.
f=tests/data/check_double_byte.msg
run check "$f"
expect_status "check a two-byte character cut" 1
expect_out "check a two-byte character cut" "$f: language 13, format HUNDFMN, widths 1 to 3: text cut: 2010-10-25 needs 4 bytes; at width 1 the field shows \"1\"
$f: language 13, format HUNDFMN, widths 2 to 3: a two-byte character cut: the field ends in the lead byte of \"月\" without its trail byte (2010-01-25: the field shows \"1�\"), which a double-byte host reads as another character
$f: languages 0, 13: 2 findings"
LC_ALL=C sed 's/^265:5 1 0 4/265:5 4 0 4/' "$f" > "$work/double_byte_whole.msg"
run check "$work/double_byte_whole.msg"
expect_status "check two-byte characters kept whole" 0
{ LC_ALL=C grep -v '^273:' "$f"; printf '%s\n' '273:X一月上旬 2月 3月 4月 5月 6月 7月 8月 9月 10月 11月 12月' | iconv -f UTF-8 -t SHIFT_JIS; } > "$work/double_byte_date_part.msg"
run check "$work/double_byte_date_part.msg"
expect_status "check a two-byte character cut by HUNDFDT's date area" 1
expect_line "check a two-byte character cut by HUNDFDT's date area" "$work/double_byte_date_part.msg: language 13, format HUNDFDT, widths 12 to 21: a two-byte character cut: the date part ends in the lead byte of \"旬\" without its trail byte (2010-01-25: the field shows \" 10.X一月上�\"), which a double-byte host reads as another character"

# A width the module fixes that the names do not fit: a six-byte September
# abbreviation, cut by HUNDFDT's 11-byte date area.
sed 's/szep\. okt/szept. okt/' data/languages.msg > "$work/szept.msg"
run check --suggest "$work/szept.msg"
expect_status "check --suggest, a fixed width cut" 1
expect_line "check --suggest, a fixed width cut" "# HUNDFDT, width 12: date part cut: 2010-09-27 needs 12 bytes, the date area holds 11 (month abbreviation 9)"
run check --suggest --double-byte data/languages.msg
expect_status "check --suggest --double-byte" 2
expect_one_error_line "check --suggest --double-byte"

# The languages above the highest language are not checked.
run check tests/data/broken.msg --highest-language 0
expect_status "check language 0 only" 1
if grep -q "language 13" "$work/out"; then fail "check --highest-language 0 checked language 13"; else pass; fi
# A highest language below 0: the module still loads language 0, which is
# what is checked.
run check data/languages.msg --highest-language -5
expect_status "check a highest language below 0" 0
expect_out "check a highest language below 0" "data/languages.msg: language 0: clean"

printf '# comments only\n1:not language data\n' > "$work/empty.msg"
run check "$work/empty.msg"
expect_status "check without language data" 2
expect_one_error_line "check without language data"
printf '39:0 2\n39:again\n' > "$work/twice.msg"
run check "$work/twice.msg"
expect_status "check malformed file" 2
expect_one_error_line "check malformed file"

# ---------------------------------------------------------------------------
# init
# ---------------------------------------------------------------------------
# Language data from the locale sources: check finds them clean, and at each
# format's largest width the fields show the locale's month and weekday
# names. The dates cover every month and every weekday (2010-01-04 is a
# Monday, 2010-07-04 a Sunday). LOCALE|CODE PAGE|MONTH NAMES|WEEKDAY NAMES,
# Monday first|the summary of the changes init prints on standard error
dates="2010-01-04 2010-02-02 2010-03-03 2010-04-01 2010-05-07 2010-06-05 2010-07-04 2010-08-16 2010-09-16 2010-10-16 2010-11-16 2010-12-16"
while IFS='|' read -r locale code_page months weekdays changes; do
  f=$work/$locale.msg
  run init --locale "$locale" --output "$f"
  expect_status "init $locale" 0
  if [ -z "$out" ] && [ "$err" = "kestrvol init: $locale in $code_page: $changes" ] && [ ! -e "$f.partial" ]; then pass; else fail "init $locale: output \"$out\", error \"$err\""; fi
  if head -5 "$f" | grep -q "Encoding: $code_page,"; then pass; else fail "init $locale: not in $code_page"; fi
  run check "$f"
  expect_status "check of init $locale" 0
  expect_out "check of init $locale" "$f: languages 0, 13: clean"
  run catalogue --messages "$f"
  cp "$work/out" "$work/catalogue"
  for format in HUNDFWDX HUNDFWKX HUNDFMN HUNDFDWN; do
    largest=$(awk -v f="$format" '$1 == f { print $3 }' "$work/catalogue")
    run show --raw --messages "$f" --format "$format" --width "$largest" $dates
    iconv -f "$code_page" -t UTF-8 "$work/out" | sed -n 's/^ *[A-Z]* *[0-9]* \[ *\(.*\)\]$/\1/p' > "$work/fields"
    i=0
    while read -r field; do
      read -r -a month_names <<< "$months"
      read -r -a weekday_names <<< "$weekdays"
      month=${month_names[$i]}
      weekday=${weekday_names[$(( i < 7 ? i : (i == 7 ? 0 : i == 8 ? 3 : i == 9 ? 5 : i == 10 ? 1 : 3) ))]}
      case $format in
        HUNDFWDX|HUNDFMN) want=$month ;;
        HUNDFDWN) want=$weekday ;;
        HUNDFWKX) want="$month*$weekday" ;;
      esac
      # shellcheck disable=SC2053
      if [[ $field == *$want* ]]; then pass; else fail "init $locale: $format at width $largest shows \"$field\", not $want"; fi
      i=$((i + 1))
    done < "$work/fields"
    [ "$i" = 12 ] && pass || fail "init $locale: $format: $i fields"
  done
done <<'EOF'
hu_HU|ISO-8859-2|január február március április május június július augusztus szeptember október november december|hétfő kedd szerda csütörtök péntek szombat vasárnap|no name changed; the stops the locale writes after the abbreviations left out, as "szept." does not fit: HUNDFMY at width 10 cuts it (text cut: 2010-09-27 needs 11 bytes)
de_DE|ISO-8859-1|Januar Februar März April Mai Juni Juli August September Oktober November Dezember|Montag Dienstag Mittwoch Donnerstag Freitag Samstag Sonntag|no name changed
fr_FR|ISO-8859-1|janvier février mars avril mai juin juillet août septembre octobre novembre décembre|lundi mardi mercredi jeudi vendredi samedi dimanche|no name changed
en_US|ISO-8859-1|January February March April May June July August September October November December|Monday Tuesday Wednesday Thursday Friday Saturday Sunday|no name changed; HUNDFDD routine 0 (year first): d_fmt "%m/%d/%Y" writes the month first, which no routine does
EOF

# Hungarian dates write a stop after the abbreviation, but "szept." is more
# than the widths the module fixes hold beside the year: the stops are left
# out of every month, and so no abbreviation is cut.
grep -a '^273:' "$work/hu_HU.msg" | iconv -f ISO-8859-2 -t UTF-8 > "$work/abbreviations"
if grep -qx '273:jan febr márc ápr máj jún júl aug szept okt nov dec' "$work/abbreviations"; then pass; else fail "init hu_HU: abbreviations $(cat "$work/abbreviations")"; fi
grep -a '^26[0-8]:' "$work/hu_HU.msg" > "$work/rows"
if diff <(printf '%s\n' "260:0 2 0 11 0 11 0 0" "261:1 12 0 14 0 12 0 0" "262:2 1 0 1 0 1 0 0" \
  "263:3 5 0 20 0 20 0 0 0 5 10 14 20" "264:4 3 0 31 0 31 0 0 0 3 9 18 20 26 31" \
  "265:5 10 0 10 0 10 0 0" "266:6 9 0 10 0 9 0 0" "267:7 12 0 27 6 20 0 0" "268:8 9 0 9 0 9 0 0") "$work/rows"; then
  pass
else
  fail "init hu_HU: rows"
fi
# init and check --suggest compute the same rows.
run check --suggest "$work/de_DE.msg"
expect_status "check --suggest of init de_DE" 0
grep -E '^[0-9]+:' "$work/out" > "$work/suggested_rows"
grep -aE '^([0-9]|[1-4][0-9]|50|2[67][0-9]):' "$work/de_DE.msg" | grep -avE '^(27[2-6]):' > "$work/init_rows"
if diff <(sort "$work/suggested_rows") <(sort "$work/init_rows") > /dev/null; then pass; else fail "init de_DE and check --suggest: other rows"; fi
# Standard output when no --output is given; the same bytes.
run init --locale de_DE
if cmp -s "$work/out" "$work/de_DE.msg"; then pass; else fail "init de_DE to standard output differs"; fi
# --encoding: the file in that code page; a name it cannot hold is an error.
run init --locale de_DE --encoding CP1252 --output "$work/de_cp1252.msg"
expect_status "init --encoding CP1252" 0
run check "$work/de_cp1252.msg"
expect_status "check of init --encoding CP1252" 0

# --largest-width: wider largest widths than computed, where the module
# fixes none; still clean.
run init --locale de_DE --largest-width 40 --output "$work/de_wide.msg"
expect_status "init --largest-width 40" 0
run check "$work/de_wide.msg"
expect_status "check of init --largest-width 40" 0
run catalogue --messages "$work/de_wide.msg"
if awk '$1 == "HUNDFDD" && $3 != 40 { bad = 1 } $1 == "HUNDFDE" && $3 != 14 { bad = 1 } END { exit bad }' "$work/out"; then
  pass
else
  fail "init --largest-width 40: $(cat "$work/out")"
fi

# init's file read as it declares: show with no --encoding writes the
# French August in UTF-8.
run show --messages "$work/fr_FR.msg" --format HUNDFMN 2010-08-16
expect_line "show of init fr_FR" "  HUNDFMN     9 [     août]"

# Errors: one line, exit 2, no file written (an existing file stays).
echo "old" > "$work/kept.msg"
while IFS='|' read -r name args message; do
  [ -z "$name" ] && continue
  # shellcheck disable=SC2086
  run init $args --output "$work/kept.msg"
  expect_status "init $name" 2
  expect_one_error_line "init $name"
  if [ "$err" = "kestrvol init: $message" ]; then pass; else fail "init $name: error \"$err\""; fi
  if [ "$(cat "$work/kept.msg")" = old ] && [ ! -e "$work/kept.msg.partial" ]; then pass; else fail "init $name: the file changed"; fi
done <<'EOF'
unknown locale|--locale xx_XX|locale xx_XX: not found in /usr/share/i18n/locales
no locale|--encoding CP1252|no --locale given (see kestrvol init --help)
a name the code page lacks|--locale hu_HU --encoding ISO-8859-1|locale hu_HU, weekday name 1 "hétfő": U+0151 "ő" is not in ISO-8859-1
names no code page holds|--locale am_ET|locale am_ET: its names need UTF-8 (U+1303 "ጃ" is in no code page of one or two bytes a character); the host's text is single- or double-byte
a name in another code page|--locale ro_RO|locale ro_RO: U+021B "ț" is not in ISO-8859-2; use --encoding ISO-8859-16, which holds its names
abbreviations alike|--locale vi_VN|locale vi_VN: month abbreviations 10 "Thg 10" and 11 "Thg 11" would both read "Thg ." where HUNDFMY at width 10 cuts it (text cut: 2010-10-25 needs 11 bytes)
a folder without en_US|--locale tb_TB --locales tests/data/locales|locale en_US: not found in tests/data/locales
EOF
run init --locale de_DE --output /nonexistent/folder/x.msg
expect_status "init to a folder that does not exist" 2
expect_one_error_line "init to a folder that does not exist"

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
for command in "" show catalogue check batch init; do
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
# Language data the module would format with without one complete
# language: none at all; part of language 13 and of language 0; language 13
# whole but language 0 not, for a host whose highest language is below 13.
printf '# comments only\n1:not language data\n' > "$work/no_language.msg"
sed '/^26[5-7]:/d;/^270:/d;/^44:/d' data/languages.msg > "$work/part.msg"
sed '/^44:/d' data/languages.msg > "$work/part0.msg"
no_language="no complete language to format with: the module reads language"
# UTF-8 with a character ISO 8859-2 lacks, and a file that is not UTF-8.
printf '39:0 2\n51:Ene\xc3\xb1o\n' > "$work/utf8_bad.msg"
printf '39:0 2\n51:J\xe1nuar\n' > "$work/not_utf8.msg"
printf '# h\xc3\xa9tf\xc5\x91\n53:h\xc3\xa9tf\xc5\x91 kedd\n' > "$work/utf8_latin2.msg"
no_room="cannot write the output (No space left on device)"
# NAME|ENV (NAME=VALUE or -)|ARGS|OUTPUT|STATUS|ERROR LINE; OUTPUT is file,
# full (/dev/full) or closed (a pipe whose reading end was closed before the
# tool started, tests/scripts/closed_pipe.sh)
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
    closed) to_closed_pipe "$work/closed.fifo" env "${environment[@]}" "$tool" "${argv[@]}" 2> "$work/err" < /dev/null
          status=$?; : > "$work/out" ;;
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
show to a closed pipe|-|show --raw --widths all --format HUNDFMN --messages $work/wide.msg 2004-06-16|closed|2|kestrvol show: cannot write the output (Broken pipe)
show, one date, to a closed pipe|-|show --format HUNDFDD --width 11 2004-06-16|closed|2|kestrvol show: cannot write the output (Broken pipe)
catalogue to a closed pipe|-|catalogue|closed|2|kestrvol catalogue: cannot write the output (Broken pipe)
show to a full disk|-|show 2004-06-16|full|2|kestrvol show: $no_room
catalogue to a full disk|-|catalogue|full|2|kestrvol catalogue: $no_room
check to a full disk|-|check data/languages.msg|full|2|kestrvol check: $no_room
--help to a full disk|-|--help|full|2|kestrvol: $no_room
show --help to a full disk|-|show --help|full|2|kestrvol show: $no_room
catalogue --help to a full disk|-|catalogue --help|full|2|kestrvol catalogue: $no_room
check --help to a full disk|-|check --help|full|2|kestrvol check: $no_room
batch --help to a full disk|-|batch --help|full|2|kestrvol batch: $no_room
show without language data|-|show --messages $work/no_language.msg 2004-06-16|file|2|kestrvol show: $work/no_language.msg: $no_language 13 (messages 260 to 276), which lacks messages 260 to 276, then language 0 (messages 39 to 55), which lacks messages 39 to 55
catalogue with part of two languages|-|catalogue --messages $work/part.msg|file|2|kestrvol catalogue: $work/part.msg: $no_language 13 (messages 260 to 276), which lacks messages 265 to 267 and 270, then language 0 (messages 39 to 55), which lacks message 44
batch with part of language 0|-|batch --messages $work/part0.msg --highest-language 12|file|2|kestrvol batch: $work/part0.msg: $no_language 0 (messages 39 to 55; the highest language 12 is below 13), which lacks message 44
bundled data without language|KESTRVOL_DATA=$work/no_language.msg|batch --highest-language -5|file|2|kestrvol batch: $work/no_language.msg: $no_language 0 (messages 39 to 55; the highest language -5 is below 13), which lacks messages 39 to 55
highest language below -32768|-|catalogue --highest-language -32769|file|2|kestrvol catalogue: --highest-language -32769 is outside -32768 to 32767 (see kestrvol catalogue --help)
highest language above 32767|-|batch --highest-language 32768|file|2|kestrvol batch: --highest-language 32768 is outside -32768 to 32767 (see kestrvol batch --help)
show a zone suffix|-|show 2024-02-29T23:59:59Z|file|2|kestrvol show: bad value "2024-02-29T23:59:59Z": a zone suffix "Z" is not taken (a host value has no zone): give 2024-02-29T23:59:59 (see kestrvol show --help)
show an offset|-|show 2024-02-29T23:59:59+01:00|file|2|kestrvol show: bad value "2024-02-29T23:59:59+01:00": an offset "+01:00" is not taken (a host value has no zone): give the time without it, 2024-02-29T23:59:59 (see kestrvol show --help)
show an offset after the fraction|-|show 2024-02-29T23:59:59.5-05:00|file|2|kestrvol show: bad value "2024-02-29T23:59:59.5-05:00": an offset "-05:00" is not taken (a host value has no zone): give the time without it, 2024-02-29T23:59:59.5 (see kestrvol show --help)
show a comma before the fraction|-|show 2024-02-29T23:59:59,25|file|2|kestrvol show: bad value "2024-02-29T23:59:59,25": a comma before the fraction of a second: write ".", 2024-02-29T23:59:59.25 (see kestrvol show --help)
show no digits after the point|-|show 2024-02-29T23:59:59.|file|2|kestrvol show: bad value "2024-02-29T23:59:59.": expected digits after "." (see kestrvol show --help)
show the time as an argument of its own|-|show 2024-02-29 23:59:59|file|2|kestrvol show: bad value "23:59:59": a time of day as an argument of its own: join it to the date before it with "T", 2024-02-29T23:59:59 (see kestrvol show --help)
show a time without a date|-|show 23:59|file|2|kestrvol show: bad value "23:59": a time of day without its date: give YYYY-MM-DDTHH:MM:SS (see kestrvol show --help)
show --sample with a value|-|show --sample 2004-06-16|file|2|kestrvol show: --sample takes no VALUE (see kestrvol show --help)
show --widths with a bad width|-|show --widths 9,0 2004-06-16|file|2|kestrvol show: --widths 0 is outside 1 to 1000 (see kestrvol show --help)
show --width and --widths|-|show --width 9 --widths 9,10 2004-06-16|file|2|kestrvol show: --width and --widths exclude each other (see kestrvol show --help)
input encoding other than UTF-8|-|show --input-encoding latin1 2004-06-16|file|2|kestrvol show: --input-encoding takes only UTF-8, not latin1 (see kestrvol show --help)
input encoding to a code page the host cannot hold|-|batch --input-encoding UTF-8 --encoding EUC-JP|file|2|kestrvol batch: code page EUC-JP: takes up to 3 bytes a character; the host's text is single- or double-byte (see kestrvol batch --help)
a character the code page lacks|-|show --input-encoding UTF-8 --messages $work/utf8_bad.msg 2004-06-16|file|2|kestrvol show: $work/utf8_bad.msg:2:7: U+00F1 "ñ" is not in ISO-8859-2
a file that is not UTF-8|-|check --input-encoding UTF-8 $work/not_utf8.msg|file|2|kestrvol check: $work/not_utf8.msg:2:5: not UTF-8 (byte 0xE1)
catalogue, UTF-8 to ISO-8859-1|-|catalogue --input-encoding UTF-8 --encoding ISO-8859-1 --messages $work/utf8_latin2.msg|file|2|kestrvol catalogue: $work/utf8_latin2.msg:1:7: U+0151 "ő" is not in ISO-8859-1
TABLE
# A date and a time in one argument with a blank between them.
run show "2024-02-29 23:59:59"
expect_status "show a blank between the date and the time" 2
[ "$err" = 'kestrvol show: bad value "2024-02-29 23:59:59": a blank between the date and the time: join them with "T", 2024-02-29T23:59:59 (see kestrvol show --help)' ] &&
  pass || fail "show a blank between the date and the time: $err"
# Language 13 whole is enough while the host knows language 13.
run show --messages "$work/part0.msg" --format HUNDFDD 2004-06-16
expect_status "show with language 13 whole, language 0 not" 0
expect_line "show with language 13 whole, language 0 not" "  HUNDFDD    11 [ 2004.6.16.]"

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

# The host's own mapping table (--mapping-table): with the identity, the
# capitals of the data stay in routines 3 and 4 and check has no capitals
# finding; the replacement host's table lowers them.
python3 -c 'import sys; sys.stdout.buffer.write(bytes(range(256)))' > "$work/identity.tbl"
printf 'HUNDFWDX 14 0 18622\nHUNDFWKX 20 0 18622\n' > "$work/capitals.txt"
stdin=$work/capitals.txt run batch --messages tests/data/check_capitals.msg
expect_out "batch, the replacement host's mapping table" "00000000 [  2010 Dec.26.]
00000000 [  2010 Dec. 26., Sun]"
stdin=$work/capitals.txt run batch --messages tests/data/check_capitals.msg --mapping-table "$work/identity.tbl"
expect_out "batch, an identity mapping table" "00000000 [  2010 DEC.26.]
00000000 [  2010 DEC. 26., Sun]"
run check tests/data/check_capitals.msg --mapping-table "$work/identity.tbl"
expect_status "check, an identity mapping table" 0
expect_out "check, an identity mapping table" "tests/data/check_capitals.msg: languages 0, 13: clean"
cat "$work/identity.tbl" "$work/identity.tbl" | head -c 300 > "$work/long.tbl"
run show --mapping-table "$work/long.tbl" 2004-06-16
expect_status "a mapping table of 300 bytes" 2
[ "$err" = "kestrvol show: $work/long.tbl: a mapping table is 256 bytes, this file more" ] &&
  pass || fail "a mapping table of 300 bytes: $err"

# check on every width up to 32767 of a date and time whose date part no
# width holds: one line for the widths with one cause, in bounded memory and
# output.
sed 's/^267:7 12 0 30/267:7 12 0 32767/; s/^273:jan\. /273:janxxxxxxxxx. /' data/languages.msg > "$work/wide_check.msg"
( ulimit -v $address_limit; "$tool" check "$work/wide_check.msg" > "$work/out" 2> "$work/err" )
status=$?
expect_status "check every width up to 32767 in bounded memory" 1
expect_line "check every width up to 32767" "$work/wide_check.msg: language 13, format HUNDFDT, widths 22 to 32767: date part cut: 2010-01-25 needs 19 bytes, the date area holds 13; at width 22 the field shows \"  10.janxxxxxxx. 08:30\""
[ "$(wc -c < "$work/out")" -lt 10000 ] && pass || fail "check every width up to 32767: $(wc -c < "$work/out") bytes of output"

echo "cli: $passed passed, $failed failed"
[ "$failed" = 0 ]
