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
if grep -vE '^tests/data/broken\.msg: (language [0-9]+, (messages? [0-9]+( to [0-9]+)?|format HUNDF[A-Z]+(, width [0-9]+)?): |languages 0, 1, 2, 3, 4, 13: [0-9]+ findings$)' "$work/out"; then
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
check_clean.msg|0|language 13: clean
check_utf8.msg|1|the messages are UTF-8 text (message 272 holds "ä" as the bytes c3 a4, 2 messages hold such sequences): the module takes each byte for a character and routines 3 and 4 map the bytes after the first; convert the file: iconv -f UTF-8 -t ISO-8859-2 tests/data/check_utf8.msg > NEW, and 5 findings that follow from it@@language 13: 1 finding
check_bom.msg|1|begins with a UTF-8 byte-order mark (ef bb bf), which the host's reader takes for text of the first line and refuses the file (tests/data/check_bom.msg:1: no ":" after the message number); convert it without the mark: tail -c +4 tests/data/check_bom.msg | iconv -f UTF-8 -t ISO-8859-2 > NEW@@language 13: 1 finding
check_language.msg|1|language 1, messages 56 to 72: never loaded: the module asks for language 13 and, when the host has none, for language 0; number the messages from 260 or 39@@language 1: 1 finding
check_capitals.msg|1|language 13, message 273: month abbreviation 1 "JAN." (and 11 more) holds capitals after its first letter: routines 3 and 4 write it "Jan." through the host's mapping table, routines 1 and 6 and the date part of HUNDFDT as it stands; write the letters after the first as routines 3 and 4 do@@language 13: 1 finding
check_blank_edge.msg|1|language 13, message 272: the line ends with a blank (after "December"), which makes an empty name that moves every later name one entry on, and 22 findings that follow from it@@language 13, message 274: the line begins with a blank (before "Monday"), which makes an empty name that moves every later name one entry on, and 1 finding that follows from it@@language 13: 2 findings
check_wrap.msg|1|language 13, message 265: number 3 is 4294967305, over 32767: the module reads it as 9 (in 16 bits, wrapping)@@language 13, message 268: number 1 is 99999, over 32767: the module reads it as -31073 (in 16 bits, wrapping), and 9 findings that follow from it@@language 13: 2 findings
EOF
# The fixtures converted as the findings say: clean.
tail -c +4 tests/data/check_bom.msg | iconv -f UTF-8 -t ISO-8859-2 > "$work/converted_bom.msg"
iconv -f UTF-8 -t ISO-8859-2 tests/data/check_utf8.msg > "$work/converted_utf8.msg"
for f in converted_bom converted_utf8; do
  run check "$work/$f.msg"
  expect_status "check $f" 0
done

# --suggest: the rows computed from the names, as messages to paste; pasted
# into the file, check finds it clean.
run check --suggest data/languages.msg
expect_status "check --suggest" 0
for line in "260:0 2 0 11 0 11 0 0" "263:3 5 0 20 0 20 0 0 0 5 10 14 20" \
  "264:4 3 0 31 0 31 0 0 0 3 9 18 20 26 31" "266:6 9 0 10 0 9 0 0" "267:7 12 0 27 6 20 0 0" \
  "39:9 9 0 10 0 10 0 0" "43:4 3 0 29 0 29 0 0 0 3 9 16 17 23 29"; do
  expect_line "check --suggest" "$line"
done
grep -E '^[0-9]+:' "$work/out" > "$work/rows.txt"
awk -F: 'NR == FNR { row[$1] = $0; next } /^[0-9]+:/ && ($1 in row) { print row[$1]; next } { print }' \
  "$work/rows.txt" data/languages.msg > "$work/suggested.msg"
run check "$work/suggested.msg"
expect_status "check of the suggested rows" 0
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
# Monday first
dates="2010-01-04 2010-02-02 2010-03-03 2010-04-01 2010-05-07 2010-06-05 2010-07-04 2010-08-16 2010-09-16 2010-10-16 2010-11-16 2010-12-16"
while IFS='|' read -r locale code_page months weekdays; do
  f=$work/$locale.msg
  run init --locale "$locale" --output "$f"
  expect_status "init $locale" 0
  if [ -z "$out" ] && [ -z "$err" ] && [ ! -e "$f.partial" ]; then pass; else fail "init $locale: output \"$out\", error \"$err\""; fi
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
hu_HU|ISO-8859-2|január február március április május június július augusztus szeptember október november december|hétfő kedd szerda csütörtök péntek szombat vasárnap
de_DE|ISO-8859-1|Januar Februar März April Mai Juni Juli August September Oktober November Dezember|Montag Dienstag Mittwoch Donnerstag Freitag Samstag Sonntag
fr_FR|ISO-8859-1|janvier février mars avril mai juin juillet août septembre octobre novembre décembre|lundi mardi mercredi jeudi vendredi samedi dimanche
en_US|ISO-8859-1|January February March April May June July August September October November December|Monday Tuesday Wednesday Thursday Friday Saturday Sunday
EOF

# The month abbreviation that HUNDFDT's 11-byte date area (fixed smallest
# width 12) cannot hold is shortened before its mark: Hungarian "szept.".
grep -a '^273:' "$work/hu_HU.msg" | iconv -f ISO-8859-2 -t UTF-8 > "$work/abbreviations"
if grep -qx '273:jan. febr. márc. ápr. máj. jún. júl. aug. szep. okt. nov. dec.' "$work/abbreviations"; then pass; else fail "init hu_HU: abbreviations $(cat "$work/abbreviations")"; fi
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
a name with a blank|--locale ga_IE|locale ga_IE: month name 9 "Meán Fómhair" holds a blank, which the name messages put between names: the language data cannot hold it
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
