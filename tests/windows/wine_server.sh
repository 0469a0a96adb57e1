#!/bin/sh
# Starts (start) or stops (stop) the Wine server of the tests' prefix.
#
# The first start of Wine in a new prefix creates it and takes seconds, so it is done once, here,
# before the tests. The server is then kept up for them, with the prefix's own processes
# (services.exe and the others wineboot starts). Whichever Wine run starts those processes hands
# them its standard error, and they live as long as the server: started by a test's run, they
# would hold that run's pipes open long after it ended, and the test would wait for them until
# its time limit. So they are started here, with the log as their output, and the server must not
# go away under the tests: a server of an earlier suite that is still shutting down is waited
# for, and this one persists well past any pause between the Windows tests.
#
# The prefix names no debugger for an unhandled fault. Wine's default starts one that attaches to
# the faulting process and ends it itself, racing the process's own end: now with the fault's
# code, now with 0. With none to start, the process ends with the fault's code, as it does on a
# Windows machine without a debugger. A 64-bit prefix keeps the setting twice, once in the
# registry's view of each kind of program: each loader's own reg writes its own view.
#
# The last loader makes the prefix: the 64-bit one, where it is given, whose prefix runs the
# 32-bit programs too.
# Usage: wine_server.sh start WINESERVER PREFIX LOADER...
#        wine_server.sh stop WINESERVER PREFIX
set -u
action=$1 wineserver=$2
WINEPREFIX=$3 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
shift 3

stop_server() {
  "$wineserver" -k </dev/null >/dev/null 2>&1
  "$wineserver" -w </dev/null >/dev/null 2>&1
}

case $action in
start)
  mkdir -p "$WINEPREFIX" || exit 1
  log=$WINEPREFIX/../wine_server.log
  stop_server
  # Ten minutes without a client, then it ends by itself, should stop never come.
  "$wineserver" -p600 </dev/null >"$log" 2>&1
  aedebug='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
  for wine in "$@"; do maker=$wine; done
  if ! "$maker" wineboot --init </dev/null >>"$log" 2>&1; then
    cat "$log"
    exit 1
  fi
  for wine in "$@"; do
    if ! "$wine" reg add "$aedebug" /v Debugger /t REG_SZ /d "" /f </dev/null >>"$log" 2>&1 ||
       ! "$wine" reg add "$aedebug" /v Auto /t REG_SZ /d 1 /f </dev/null >>"$log" 2>&1; then
      cat "$log"
      exit 1
    fi
  done
  ;;
stop)
  stop_server
  exit 0
  ;;
esac
