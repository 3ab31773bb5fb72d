# One wineserver for a script's whole run, sourced by every script that
# runs Windows programs under Wine:
#
#   . scripts/wine_session.sh
#   trap wine_session_end EXIT       # (with the script's own clean-up, if any)
#   wine_session_start BUILD_DIR     # the prefix made if missing, then the server
#   ... wine ... wine ...            # every client meets the one running server
#
# Left to itself, a wineserver exits a few seconds after its last client,
# and a client that starts while it is exiting fails with "wine client
# error:0: recvmsg: Connection reset by peer". Here the server is started
# persistent before the first client and stopped (and waited for) after the
# last one, so no client can meet an exiting server. A script run by another
# that holds the session for the same prefix (KV_WINE_SESSION) uses that
# session and leaves it running.
#
# WINEPREFIX (and WINEARCH, WINEDEBUG, WINEDLLOVERRIDES) as the Makefile sets
# them; the prefix is private to the build folder, so a server of that
# prefix left by an interrupted run is this tree's own and is stopped first.

# wine_server_stop: stops the server of $WINEPREFIX and every program of it,
# and returns when the server has exited.
wine_server_stop() {
  wineserver -k > /dev/null 2>&1 || :
  wineserver -w > /dev/null 2>&1 || :
  return 0
}

# wine_prefix_create BUILD_DIR: makes $WINEPREFIX at its first use (a few
# seconds; the log in BUILD_DIR/wineprefix.log) under a server of its own
# that is waited for, so the prefix is whole on disk when this returns.
wine_prefix_create() {
  local build=$1
  : "${WINEPREFIX:?WINEPREFIX must be set}"
  [ -f "$WINEPREFIX/system.reg" ] && return 0
  echo "wine: creating the prefix $WINEPREFIX"
  mkdir -p "$WINEPREFIX" "$build" &&
    timeout 300 wineboot --init > "$build/wineprefix.log" 2>&1 && wineserver -w ||
    { cat "$build/wineprefix.log"; return 1; }
}

# wine_session_start BUILD_DIR: the prefix, then one persistent server for
# it (unless the calling script's caller holds one for the same prefix).
wine_session_owner=
wine_session_start() {
  local build=$1
  : "${WINEPREFIX:?WINEPREFIX must be set}"
  if [ "${KV_WINE_SESSION:-}" = "$WINEPREFIX" ]; then return 0; fi
  wine_server_stop
  wine_prefix_create "$build" || return 1
  # wineserver -p returns once its socket takes clients.
  wineserver -p || { echo "wine: could not start the wineserver for $WINEPREFIX"; return 1; }
  wine_session_owner=$$
  export KV_WINE_SESSION=$WINEPREFIX
}

# wine_session_end: stops the server wine_session_start started (nothing
# when the session is a caller's); for the script's EXIT trap.
wine_session_end() {
  [ "$wine_session_owner" = "$$" ] || return 0
  wine_server_stop
  wine_session_owner=
  unset KV_WINE_SESSION
}
