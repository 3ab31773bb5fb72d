#!/usr/bin/env bash
# Writes the host conformance kit's fixed request set (kestrvol batch lines,
# docs/conformance/requests.txt) to standard output: every format at every
# width from 1 to 40 for a fixed set of values (the ends of the date range
# and a day beyond each, the day count's origin, leap days, a century, a
# fraction of a day, negative fractions, a missing value); HUNDFDT with 0, 3
# and 6 decimals over second counts of the same kind. The date range comes
# from contract/date_range.h.
#
# usage: scripts/conformance_requests.sh [SOURCE_ROOT] > docs/conformance/requests.txt
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'
  exit 0
fi
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
range() { sed -n "s/^constexpr double $1 = \\(-\\{0,1\\}[0-9]*\\)\\.0;.*/\\1/p" "$root/contract/date_range.h"; }
first=$(range kFirstDay)
last=$(range kLastDay)
[ -n "$first" ] && [ -n "$last" ] || { echo "conformance: no date range in contract/date_range.h" >&2; exit 1; }

# Day counts: the range's ends and the days beyond them, day 0 and the day
# before it, 1900-03-01, 1999-12-31, 2000-02-29, 2004-06-16, 2010-09-30,
# 2024-01-01 and a fraction of a day, negative fractions on both sides of
# day -1 and a fraction below day 3 (a host's split that rounds down instead
# of cutting toward zero shows there), a missing value.
days="$first $((first - 1)) $last $((last + 1)) 0 -1 -21855 14609 14669 16238 18535 23376 16238.75 -0.5 -0.99 -1.5 2.9 nan"
# Second counts: the range's first and last second and beyond, 0, -1, the
# last second of day 0 with a fraction, 2004-06-16T08:30:05.25,
# 2010-09-30T08:30:05, 1999-12-31T23:59:59.999999, 1900-03-01T12:00:00.5,
# a missing value.
seconds="$((first * 86400)) $((first * 86400 - 1)) $((last * 86400 + 86399)) $((last * 86400 + 86400))"
seconds="$seconds 0 -1 86399.999999 1402993805.25 1601454605 1262303999.999999 -1888228799.5 nan"

for format in HUNDFDD HUNDFDE HUNDFDN HUNDFWDX HUNDFWKX HUNDFMN HUNDFMY HUNDFDWN; do
  for value in $days; do
    for width in $(seq 1 40); do echo "$format $width 0 $value"; done
  done
done
for decimals in 0 3 6; do
  for value in $seconds; do
    for width in $(seq 1 40); do echo "HUNDFDT $width $decimals $value"; done
  done
done
