#!/usr/bin/env bash
# Proves the release reproducible: the tree (as it stands, uncommitted
# changes included) copied into two temporary folders of different names and
# depths, scripts/release.sh --no-verify run in both side by side with the
# same SOURCE_DATE_EPOCH, and every file of the two dist/ folders compared
# byte for byte, archives included.
#
# usage: scripts/reproducible.sh
# Environment: SOURCE_DATE_EPOCH (default: the last commit's date), JOBS,
# KEEP=1 keeps the temporary folders.
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'
  exit 0
fi
[ $# = 0 ] || { echo "reproducible: no arguments taken (see --help)" >&2; exit 2; }

root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct)}
work=$(mktemp -d "${TMPDIR:-/tmp}/kestrvol-reproducible.XXXXXX")
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT

one=$work/one/kestrvol
two=$work/second/folder/of/another-name
mkdir -p "$one" "$two"
# The files git knows and the new ones it does not ignore.
(cd "$root" && git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done) > "$work/files"
for tree in "$one" "$two"; do
  tar -C "$root" --null -T "$work/files" -cf - | tar -C "$tree" -xf -
done

half=$(( (jobs + 1) / 2 ))
status=0
(cd "$one" && JOBS=$half bash scripts/release.sh --no-verify > "$work/one.log" 2>&1) & pid_one=$!
(cd "$two" && JOBS=$half bash scripts/release.sh --no-verify > "$work/two.log" 2>&1) & pid_two=$!
wait $pid_one || { echo "reproducible: the release in $one failed:"; tail -n 30 "$work/one.log"; status=1; }
wait $pid_two || { echo "reproducible: the release in $two failed:"; tail -n 30 "$work/two.log"; status=1; }
[ $status = 0 ] || exit 1

(cd "$one/dist" && find . -type f | LC_ALL=C sort) > "$work/one.files"
(cd "$two/dist" && find . -type f | LC_ALL=C sort) > "$work/two.files"
if ! cmp -s "$work/one.files" "$work/two.files"; then
  echo "reproducible: the two dist/ folders hold different files:"
  diff "$work/one.files" "$work/two.files" | head -n 20
  exit 1
fi
differ=0
count=0
while IFS= read -r f; do
  count=$((count + 1))
  if ! cmp -s "$one/dist/$f" "$two/dist/$f"; then
    echo "reproducible: ${f#./} differs: $(cmp "$one/dist/$f" "$two/dist/$f" 2>&1 | head -n 1)"
    differ=$((differ + 1))
  fi
done < "$work/one.files"
if [ $differ != 0 ]; then
  echo "reproducible: $differ of $count files differ between $one and $two"
  exit 1
fi
echo "reproducible: the $count files of dist/ are byte-identical from $one and $two"
