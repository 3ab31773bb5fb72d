#!/usr/bin/env bash
# The language pack of the release: one messages file a locale, written by
# kestrvol init from every glibc locale source it serves, each checked clean
# by the same tool.
#
#   OUT/LOCALE.msg   init's file for LOCALE (language 13 LOCALE, language 0
#                    English), in the code page its first line declares
#   OUT/refused.txt  the locales init refuses, one a line: "LOCALE: cause"
#
# usage: scripts/language_pack.sh TOOL OUT [LOCALES_DIR]
#   TOOL         the kestrvol to run (with its module and data)
#   OUT          the folder to fill (made; files of an earlier run replaced)
#   LOCALES_DIR  glibc's locale sources (default /usr/share/i18n/locales)
# Exit status 1 when a file init writes does not check clean.
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'
  exit 0
fi
[ $# -ge 2 ] && [ $# -le 3 ] || { echo "language_pack: TOOL OUT [LOCALES_DIR] (see --help)" >&2; exit 2; }
tool=$1 out=$2 dir=${3:-/usr/share/i18n/locales}
export LC_ALL=C
[ -d "$dir" ] || { echo "language_pack: no locale sources in $dir (the locales package)" >&2; exit 2; }
mkdir -p "$out"
rm -f "$out"/*.msg "$out/refused.txt"
served=0 failures=0
: > "$out/refused.txt"
# Every locale source: a name with a territory ("de_DE", "sr_RS@latin");
# the files without one (i18n, translit_*, iso14651_t1) hold no LC_TIME.
for path in "$dir"/*_*; do
  locale=$(basename "$path")
  [[ $locale =~ ^[a-z]{2,3}_[A-Z]{2}(@[a-z]+)?$ ]] || continue
  if err=$("$tool" init --locale "$locale" --locales "$dir" --output "$out/$locale.msg" 2>&1 >/dev/null); then
    served=$((served + 1))
    if ! report=$("$tool" check "$out/$locale.msg"); then
      echo "language_pack: $locale: the file init wrote does not check clean:" >&2
      echo "$report" | head -n 5 >&2
      failures=$((failures + 1))
    fi
  else
    echo "$locale: ${err#kestrvol init: }" >> "$out/refused.txt"
  fi
done
echo "language_pack: $served locales served, $(wc -l < "$out/refused.txt") refused (see $out/refused.txt)"
[ $failures = 0 ] || { echo "language_pack: $failures files do not check clean" >&2; exit 1; }
