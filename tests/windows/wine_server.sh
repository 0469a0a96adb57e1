#!/bin/sh
# Starts (start) or stops (stop) the Wine server of the tests' prefix.
#
# The first start of Wine in a new prefix creates it and takes seconds, so it is done once, here,
# before the tests. The server is then kept up for them: one that a test's own run started would
# live on for seconds after the run, holding that run's output pipes open.
# Usage: wine_server.sh start|stop WINE WINESERVER PREFIX
set -u
action=$1 wine=$2 wineserver=$3
WINEPREFIX=$4 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES

case $action in
start)
  mkdir -p "$WINEPREFIX" || exit 1
  log=$WINEPREFIX/../wine_server.log
  # Up to a minute without a client, then it ends by itself, should stop never come. A server
  # already running for the prefix refuses a second one, and serves as well.
  "$wineserver" -p60 </dev/null >"$log" 2>&1
  if ! "$wine" wineboot --init </dev/null >>"$log" 2>&1; then
    cat "$log"
    exit 1
  fi
  ;;
stop)
  "$wineserver" -k </dev/null >/dev/null 2>&1
  exit 0
  ;;
esac
