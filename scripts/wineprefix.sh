#!/usr/bin/env bash
# Creates the private Wine prefix ($WINEPREFIX, set by the Makefile) at the
# first start of Wine (a few seconds); wineserver -w waits until that is
# done. The log goes to BUILD_DIR/wineprefix.log.
#
#   bash scripts/wineprefix.sh BUILD_DIR
set -uo pipefail
build=${1:?usage: wineprefix.sh BUILD_DIR}
: "${WINEPREFIX:?WINEPREFIX must be set}"
[ -f "$WINEPREFIX/system.reg" ] && exit 0
echo "wine: creating the prefix $WINEPREFIX"
mkdir -p "$WINEPREFIX" &&
  timeout 300 wineboot --init > "$build/wineprefix.log" 2>&1 && wineserver -w ||
  { cat "$build/wineprefix.log"; exit 1; }
