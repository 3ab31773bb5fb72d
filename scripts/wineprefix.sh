#!/usr/bin/env bash
# Creates the private Wine prefix ($WINEPREFIX, set by the Makefile) at the
# first start of Wine (a few seconds), under a wineserver of its own that has
# exited when this returns (scripts/wine_session.sh). The log goes to
# BUILD_DIR/wineprefix.log.
#
#   bash scripts/wineprefix.sh BUILD_DIR
set -uo pipefail
build=${1:?usage: wineprefix.sh BUILD_DIR}
. "$(dirname "$0")/wine_session.sh"
: "${WINEPREFIX:?WINEPREFIX must be set}"
[ -f "$WINEPREFIX/system.reg" ] && exit 0
# A server of this prefix still running (an interrupted run) is stopped
# first: the prefix is made under a server of its own.
[ "${KV_WINE_SESSION:-}" = "$WINEPREFIX" ] || wine_server_stop
wine_prefix_create "$build"
