#!/usr/bin/env bash
# The release: the files an integrator ships, under dist/.
#
#   dist/kestrvol-VERSION-win32/         kestrvol.dll and bin/kestrvol.exe (stripped)
#                                        and their .debug files, include/kestrvol.h,
#                                        sample_host/, data/languages.msg, data/locales/
#                                        (the language pack), docs/, README.md (the
#                                        release's), LICENSE, CHANGELOG.md
#   dist/kestrvol-VERSION-linux-x86_64/  kestrvol.so and bin/kestrvol (stripped) and
#                                        their .debug files, the same header, sample
#                                        host, data, docs, README.md, LICENSE, CHANGELOG.md
#   dist/kestrvol-VERSION-*.tar.gz       one archive per folder
#   dist/SHA256SUMS                      over every other file of dist/
#
# The same sources give the same bytes in any folder: the time of every
# entry is SOURCE_DATE_EPOCH (default: the last commit's date), no folder
# name reaches the files, archive entries are sorted and owned by 0.
#
# usage: scripts/release.sh [--no-verify]
#        scripts/release.sh --dll-only
#   --no-verify  skip the checks of the shipped files (the artefact checks,
#                the case runner under Wine against the stripped DLL and
#                natively against the stripped .so, the shipped tool's
#                tests, the conformance kit through the shipped sample host
#                built from each folder, sha256sum -c)
#   --dll-only   the Windows module alone, into build/dll/: kestrvol.dll
#                (stripped) and kestrvol.dll.debug; needs only CMake and
#                the MinGW cross compiler
# Environment: SOURCE_DATE_EPOCH, JOBS (parallel jobs), and for the Wine runs
# WINEPREFIX and friends as the Makefile sets them (every Wine run a client
# of one wineserver, scripts/wine_session.sh).
set -euo pipefail

usage() { sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; }
verify=1
dll_only=0
for arg in "$@"; do
  case $arg in
    --no-verify) verify=0 ;;
    --dll-only) dll_only=1; verify=0 ;;
    --help|-h) usage; exit 0 ;;
    *) echo "release: unknown argument $arg (see --help)" >&2; exit 2 ;;
  esac
done

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null) || {
    echo "release: no SOURCE_DATE_EPOCH given and no git history to take the last commit's date from" >&2
    exit 2
  }
fi
[[ $SOURCE_DATE_EPOCH =~ ^[0-9]+$ ]] || { echo "release: SOURCE_DATE_EPOCH must be seconds" >&2; exit 2; }
export SOURCE_DATE_EPOCH
export LC_ALL=C TZ=UTC
umask 022

pe_objcopy=i686-w64-mingw32-objcopy
cmake_build() { env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL cmake --build "$@"; }

# configure FOLDER TESTS [TOOLCHAIN]: a Release build with debug information
# (kept in the .debug files), reproducible (cmake/release.cmake).
configure() {
  local folder=$1 tests=$2
  shift 2
  cmake -S "$root" -B "$folder" -DCMAKE_BUILD_TYPE=Release -DKV_RELEASE=ON \
    -DKV_TESTS="$tests" -DKV_SOURCE_DATE_EPOCH="$SOURCE_DATE_EPOCH" \
    -DCMAKE_C_FLAGS=-g -DCMAKE_CXX_FLAGS=-g "$@" > "$folder.configure.log" 2>&1 ||
    { cat "$folder.configure.log"; echo "release: configuring $folder failed" >&2; return 1; }
}

# split OBJCOPY FILE: FILE.debug gets the debug information, FILE loses it
# and every symbol, and names FILE.debug (with its check sum).
split_debug() {
  local objcopy=$1 file=$2
  (cd "$(dirname "$file")" &&
    "$objcopy" --only-keep-debug "$(basename "$file")" "$(basename "$file").debug" &&
    "$objcopy" --strip-all --add-gnu-debuglink="$(basename "$file").debug" "$(basename "$file")")
}

win=build/release/win32
linux=build/release/linux
toolchain=-DCMAKE_TOOLCHAIN_FILE=$root/cmake/mingw-i686.cmake

if [ $dll_only = 1 ]; then
  mkdir -p build/dll
  configure build/dll/win32 OFF "$toolchain"
  cmake_build build/dll/win32 -j "$jobs" --target kestrvol
  cp build/dll/win32/kestrvol.dll build/dll/kestrvol.dll
  split_debug "$pe_objcopy" build/dll/kestrvol.dll
  echo "release: build/dll/kestrvol.dll ($(stat -c %s build/dll/kestrvol.dll) bytes) and build/dll/kestrvol.dll.debug"
  exit 0
fi

tests=$([ $verify = 1 ] && echo ON || echo OFF)
mkdir -p build/release
# The two builds side by side.
win_targets=(kestrvol kestrvol-cli)
linux_targets=(kestrvol kestrvol-cli)
if [ $verify = 1 ]; then win_targets+=(case_runner); linux_targets+=(case_runner); fi
half=$(( (jobs + 1) / 2 ))
( configure "$win" "$tests" "$toolchain" &&
  cmake_build "$win" -j "$half" --target "${win_targets[@]}" > "$win.build.log" 2>&1 ||
  { cat "$win.build.log" 2>/dev/null; exit 1; } ) &
win_pid=$!
( configure "$linux" "$tests" &&
  cmake_build "$linux" -j "$half" --target "${linux_targets[@]}" > "$linux.build.log" 2>&1 ||
  { cat "$linux.build.log" 2>/dev/null; exit 1; } ) &
linux_pid=$!
status=0
wait $win_pid || { echo "release: the Windows build failed" >&2; status=1; }
wait $linux_pid || { echo "release: the Linux build failed" >&2; status=1; }
[ $status = 0 ] || exit 1

version=$(sed -n 's/^#define KV_VERSION "\(.*\)"$/\1/p' "$win/generated/kestrvol_version.h")
[ -n "$version" ] || { echo "release: no version in $win/generated/kestrvol_version.h" >&2; exit 1; }
win_name=kestrvol-$version-win32
linux_name=kestrvol-$version-linux-x86_64

rm -rf dist
for folder in "dist/$win_name" "dist/$linux_name"; do
  mkdir -p "$folder/bin" "$folder/data" "$folder/docs/conformance" "$folder/include" \
    "$folder/sample_host"
  cp data/languages.msg "$folder/data/"
  cp CHANGELOG.md LICENSE "$folder/"
  cp docs/release/README.md "$folder/README.md"
  cp docs/abi.md docs/conformance.md docs/messages.md docs/versions.md "$folder/docs/"
  cp docs/conformance/requests.txt "$folder/docs/conformance/"
  cp contract/kestrvol.h "$folder/include/"
  cp sample_host/sample_host.c sample_host/kit.sh "$folder/sample_host/"
done
cp "$win/kestrvol.dll" "dist/$win_name/"
split_debug "$pe_objcopy" "dist/$win_name/kestrvol.dll"
cp "$win/bin/kestrvol.exe" "dist/$win_name/bin/"
split_debug "$pe_objcopy" "dist/$win_name/bin/kestrvol.exe"
cp "$linux/kestrvol.so" "dist/$linux_name/"
split_debug objcopy "dist/$linux_name/kestrvol.so"
cp "$linux/bin/kestrvol" "dist/$linux_name/bin/"
split_debug objcopy "dist/$linux_name/bin/kestrvol"

# The language pack: a messages file for every locale init serves, written
# and checked clean by the shipped Linux tool (scripts/language_pack.sh);
# the same files in both folders.
env -u KESTRVOL_MODULE -u KESTRVOL_DATA bash scripts/language_pack.sh \
  "dist/$linux_name/bin/kestrvol" "dist/$linux_name/data/locales" ||
  { echo "release: the language pack failed" >&2; exit 1; }
cp -r "dist/$linux_name/data/locales" "dist/$win_name/data/"

# Archives: sorted entries, one time, owner and group 0, fixed modes; gzip
# without a name or time of its own.
for name in "$win_name" "$linux_name"; do
  tar -C dist --sort=name --format=gnu --mtime="@$SOURCE_DATE_EPOCH" \
    --owner=0 --group=0 --numeric-owner --mode='u=rwX,go=rX' -cf - "$name" |
    gzip -9 -n > "dist/$name.tar.gz"
done
(cd dist && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | sort | xargs sha256sum > SHA256SUMS)
echo "release: $(cd dist && find . -type f | wc -l) files in dist/ (version $version, date $(date -u -d "@$SOURCE_DATE_EPOCH" +%F))"
sed 's/^/  /' dist/SHA256SUMS

[ $verify = 1 ] || exit 0

# --- The shipped files, checked as they are ---------------------------------
. scripts/wine_session.sh
trap wine_session_end EXIT
wine_session_start build
failures=0
run_check() {
  local what=$1
  shift
  echo "release: $what"
  if "$@"; then echo "release: $what: ok"; else echo "release: $what: FAILED"; failures=$((failures + 1)); fi
}
run_check "artefact checks on the shipped module files" \
  bash tests/scripts/check_artefacts.sh --release "dist/$win_name/kestrvol.dll" "dist/$linux_name/kestrvol.so"
run_check "the artefact check fails on module files broken on purpose" \
  bash tests/scripts/check_artefacts_test.sh "dist/$win_name/kestrvol.dll" "dist/$linux_name/kestrvol.so" \
  "$win/kestrvol.dll" "$linux/kestrvol.so"
dll_windows_path=$(winepath -w "dist/$win_name/kestrvol.dll" 2>/dev/null)
run_check "every case under Wine against dist/$win_name/kestrvol.dll" \
  env KESTRVOL_MODULE="$dll_windows_path" timeout 600 wine "$win/bin/case_runner.exe" .
run_check "every case natively against dist/$linux_name/kestrvol.so" \
  env KESTRVOL_MODULE="$root/dist/$linux_name/kestrvol.so" "$linux/bin/case_runner" .
run_check "the shipped tool with its module and data" \
  env -u KESTRVOL_MODULE -u KESTRVOL_DATA bash tests/scripts/cli_test.sh "dist/$linux_name/bin/kestrvol" "$root"
release_text=$(sed -n 's/^#define KV_RELEASE_TEXT "\(.*\)"$/\1/p' "$win/generated/kestrvol_version.h")
run_check "the shipped tool names release $release_text" \
  bash -c 'env -u KESTRVOL_MODULE "$1" --version | grep -qx "  release:    $2"' _ \
  "dist/$linux_name/bin/kestrvol" "$release_text"
run_check "the shipped kestrvol.exe --version under Wine names release $release_text of the shipped DLL" \
  bash -c 'env -u KESTRVOL_MODULE timeout 300 wine "$1" --version | grep -qx "  release:    $2"' _ \
  "dist/$win_name/bin/kestrvol.exe" "$release_text"
run_check "the two shipped tools, each with its module, give the same output" \
  env -u KESTRVOL_MODULE -u KESTRVOL_DATA bash tests/scripts/cli_cross.sh \
  "$root/dist/$linux_name/bin/kestrvol" "$root/dist/$win_name/bin/kestrvol.exe"
# The Windows tool writes the pack's files byte for byte (a locale of each
# kind: single-byte Western, Cyrillic, Greek, double-byte).
run_check "the shipped kestrvol.exe under Wine writes the language pack's files alike" \
  bash -c 'for locale in de_DE fi_FI ru_RU el_GR ja_JP; do
      env -u KESTRVOL_MODULE -u KESTRVOL_DATA timeout 300 wine "$1" init --locale $locale > "$3.$locale" 2>/dev/null &&
      cmp -s "$3.$locale" "$2/$locale.msg" || { echo "$locale differs"; exit 1; }
    done' _ "dist/$win_name/bin/kestrvol.exe" "dist/$win_name/data/locales" "build/release/pack"
run_check "the conformance requests are those scripts/conformance_requests.sh writes" \
  bash -c 'cmp -s <(bash scripts/conformance_requests.sh "$1") "$2"' _ "$root" "dist/$linux_name/docs/conformance/requests.txt"
run_check "both shipped tools serve every conformance request alike" \
  bash -c 'env -u KESTRVOL_MODULE -u KESTRVOL_DATA "$1" batch < "$3" > "$4.linux" &&
    env -u KESTRVOL_MODULE -u KESTRVOL_DATA timeout 300 wine "$2" batch < "$3" > "$4.win32" &&
    cmp "$4.linux" "$4.win32"' _ \
  "dist/$linux_name/bin/kestrvol" "dist/$win_name/bin/kestrvol.exe" \
  "dist/$linux_name/docs/conformance/requests.txt" "build/release/conformance"
build_text=$(sed -n 's/^#define KV_BUILD_TEXT "\(.*\)"$/\1/p' "$win/generated/kestrvol_version.h")
run_check "CHANGELOG.md begins with this release ($version, release $release_text, build $build_text)" \
  bash -c 'grep -m1 "^## " CHANGELOG.md | grep -qxF "## $1 (release text $2, build $3)"' _ \
  "$version" "$release_text" "$build_text"
run_check "the conformance kit through the sample host built from dist/$linux_name alone" \
  env -u KESTRVOL_MODULE -u KESTRVOL_DATA bash "dist/$linux_name/sample_host/kit.sh"
run_check "the conformance kit through the sample host built from dist/$win_name alone, under Wine" \
  env -u KESTRVOL_MODULE -u KESTRVOL_DATA bash "dist/$win_name/sample_host/kit.sh"
run_check "both folders hold LICENSE, the release README and docs/versions.md, and no developer README" \
  bash -c 'for f in "$@"; do cmp -s LICENSE "$f/LICENSE" && cmp -s docs/release/README.md "$f/README.md" &&
    [ -f "$f/docs/versions.md" ] || exit 1; done' _ "dist/$win_name" "dist/$linux_name"
run_check "sha256sum -c SHA256SUMS" bash -c 'cd dist && sha256sum --quiet -c SHA256SUMS'
[ $failures = 0 ] || { echo "release: $failures checks failed"; exit 1; }
echo "release: every check passed on the shipped files"
