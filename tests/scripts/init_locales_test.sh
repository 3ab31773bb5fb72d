#!/usr/bin/env bash
# kestrvol init on glibc's own locale sources, as a native reader of each
# language sees the files: the table tests/data/init_locales.table (its
# header says what each field holds), run with each tool given. With two
# tools (the Linux tool and the Windows tool under Wine), every file must
# also be byte for byte the same from both.
#
# usage: tests/scripts/init_locales_test.sh TOOL [TOOL2]
#   run from anywhere; the tools run in a temporary folder. Skipped (exit 0)
#   where glibc's locale sources are not installed.
set -u
if [ "${1:-}" = "--help" ] || [ $# = 0 ]; then
  sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'
  [ $# = 0 ] && exit 2 || exit 0
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
table=$root/tests/data/init_locales.table
locales=/usr/share/i18n/locales
[ -f "$locales/de_DE" ] || { echo "init-locales: no glibc locale sources, skipped"; exit 0; }
tools=()
for tool in "$@"; do
  [ -f "$tool" ] || { echo "init-locales: $tool is not built"; exit 2; }
  tools+=("$(cd "$(dirname "$tool")" && pwd)/$(basename "$tool")")
done
# The Windows tool runs under Wine.
kestrvol() {
  case $tool in
    *.exe) env -u KESTRVOL_MODULE -u KESTRVOL_DATA wine "$tool" "$@" ;;
    *) "$tool" "$@" ;;
  esac
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0
pass() { passed=$((passed + 1)); }
fail() { failed=$((failed + 1)); echo "FAIL: $*"; }
field_of() {  # the field of a show line, blanks trimmed
  sed -n 's/^  HUNDF[A-Z]* *[0-9]* \[ *\(.*\)\]$/\1/p' | head -n 1
}

t=0
for tool in "${tools[@]}"; do
  t=$((t + 1))
  while IFS= read -r line; do
    case $line in '#'*|'') continue ;; esac
    IFS='|' read -r -a f <<< "${line// | /|}"
    locale=${f[0]} code_page=${f[1]}
    file=$work/$t.$locale.msg
    (cd "$work" && kestrvol init --locale "$locale" --output "$file" > /dev/null 2> "$work/err")
    status=$?
    err=$(tr -d '\r' < "$work/err")
    if [ "$code_page" = refused ]; then
      [ $status = 2 ] && [ "$err" = "kestrvol init: locale $locale: ${f[2]}" ] && pass ||
        fail "$tool: $locale: refused with \"$err\" (status $status), not \"${f[2]}\""
      continue
    fi
    [ $status = 0 ] || { fail "$tool: $locale: exit status $status ($err)"; continue; }
    [ "$(head -n 1 "$file" | tr -d '\r')" = "# encoding: $code_page" ] && pass ||
      fail "$tool: $locale: first line $(head -n 1 "$file"), not the code page $code_page"
    show() { (cd "$work" && kestrvol show --messages "$file" "$@" | tr -d '\r'); }
    got=$(show --format HUNDFDD 2004-06-16 | field_of)
    [ "$got" = "${f[2]}" ] && pass || fail "$tool: $locale: HUNDFDD \"$got\", not \"${f[2]}\""
    got=$(show --format HUNDFMN 2010-03-14 | field_of)
    [ "$got" = "${f[3]}" ] && pass || fail "$tool: $locale: HUNDFMN \"$got\", not \"${f[3]}\""
    got=$(LC_ALL=C grep -a '^273:' "$file" | iconv -f "$code_page" -t UTF-8 | tr -d '\r')
    [ "$got" = "273:${f[4]}" ] && pass || fail "$tool: $locale: abbreviations \"$got\", not \"${f[4]}\""
    # The names init changed, as the comments of language 13 say them.
    got=$(LC_ALL=C awk '/^# Language 0:/ { exit } /^# [a-z ]+ [0-9]+: the locale has "/' "$file" |
      iconv -f "$code_page" -t UTF-8 | tr -d '\r' |
      sed 's/^# \(.*\): the locale has "\(.*\)", written "\(.*\)": .*$/\1: \2 -> \3/' | paste -sd ';' | sed 's/;/; /g')
    [ "${got:--}" = "${f[5]}" ] && pass || fail "$tool: $locale: changes \"${got:--}\", not \"${f[5]}\""
    # Language 0, English from en_US: the numeric date day first, as the
    # bundled English, and the abbreviations without stops.
    got=$(show --highest-language 12 --format HUNDFDD 2004-06-16 | field_of)
    [ "$got" = 16.6.2004 ] && pass || fail "$tool: $locale: language 0's HUNDFDD \"$got\""
    got=$(LC_ALL=C grep -a '^52:' "$file" | tr -d '\r')
    [ "$got" = "52:Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec" ] && pass ||
      fail "$tool: $locale: language 0's abbreviations \"$got\""
    # Clean: no cut text, no capitals the word dates map, no month name run
    # into the day at any width the rows allow.
    report=$(cd "$work" && kestrvol check "$file" | tr -d '\r')
    [ "$report" = "$file: languages 0, 13: clean" ] && pass || fail "$tool: $locale: $report"
    if [ $t -gt 1 ]; then
      cmp -s "$file" "$work/1.$locale.msg" && pass || fail "$tool: $locale: another file than ${tools[0]} writes"
    fi
  done < "$table"
done
echo "init-locales: $passed passed, $failed failed"
[ $failed = 0 ]
