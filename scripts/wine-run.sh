#!/usr/bin/env bash
# Runs a Windows program under Wine in the repository's own prefix, making the prefix first when it
# is not complete, and starting its Wine server quietly when none runs.
#   scripts/wine-run.sh PROGRAM [ARGS...]     (ZIVO_WINE_OWN_OUTPUT=1: output through files, see below)
#   scripts/wine-run.sh --prepare        only the above (scripts/test-all.sh, before any test)
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
export WINEPREFIX="${ZIVO_WINEPREFIX:-$repo/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# Written last, once the prefix is known to work; system.reg appears long before that.
marker="$WINEPREFIX/.zivo-prefix-complete"

fail() {
  echo "wine-run: $*" >&2
  exit 1
}

# Wine's server and services outlive the command that starts them and keep its open files: none of
# them may keep the lock (fd 9), nor a caller's output pipe, which CTest would wait on until its
# time-out.
quietly() {
  "$@" </dev/null >/dev/null 2>&1 9>&-
}

make_prefix() {
  # Left by a maker that died or broke: start again from nothing, its server first.
  if [ -e "$WINEPREFIX" ]; then
    quietly timeout 60 wineserver -k || true
    rm -rf "$WINEPREFIX"
  fi
  mkdir -p "$WINEPREFIX"
  quietly timeout 600 wineboot -i || fail "wineboot -i failed in $WINEPREFIX"
  # wineboot returns before its helpers have finished writing the prefix.
  quietly timeout 300 wineserver -w || fail "Wine's set-up did not finish in $WINEPREFIX"
  [ -f "$WINEPREFIX/drive_c/windows/system32/kernel32.dll" ] || fail "half-made prefix in $WINEPREFIX"
  quietly timeout 120 wine cmd /c exit 0 || fail "a program does not start in $WINEPREFIX"
  date -u +%FT%TZ >"$marker"
}

# A server works in a folder named after the prefix's device and inode, so one left running for a
# deleted prefix of the same path does not count.
server_running() {
  local id pid
  id="server-$(printf '%x-%x' $(stat -c '%d %i' "$WINEPREFIX"))"
  for pid in $(pgrep -x wineserver64; pgrep -x wineserver); do
    case "$(readlink "/proc/$pid/cwd" 2>/dev/null)" in */"$id") return 0 ;; esac
  done
  return 1
}

# The server stays up between programs (-p), and so do the services the first program starts.
start_server() {
  quietly wineserver -p || true
  quietly timeout 120 wine cmd /c exit 0 || fail "a program does not start in $WINEPREFIX"
}

prepare() {
  if [ -f "$marker" ] && server_running; then
    quietly wineserver -p || true  # one started without -p stays up too
    return 0
  fi
  mkdir -p "$(dirname "$WINEPREFIX")"
  # Two wineboot runs on one new prefix break it, so one process makes it while the others wait.
  exec 9>"$WINEPREFIX.lock"
  flock -w 900 9 || fail "timed out waiting for another process to make $WINEPREFIX"
  if [ ! -f "$marker" ]; then
    make_prefix
    start_server
  elif ! server_running; then
    start_server
  fi
  exec 9>&-
}

prepare
[ "${1:-}" = --prepare ] && exit 0
if [ -n "${ZIVO_WINE_OWN_OUTPUT:-}" ]; then
  # Programs Wine starts on a program's behalf (the desktop's explorer, a console host) can outlive
  # it holding the output they were handed, and CTest waits for that pipe until its time-out. They
  # get files instead, which are copied out as the program writes them and until it ends.
  out=$(mktemp)
  err=$(mktemp)
  wine "$@" >"$out" 2>"$err" 9>&- &
  pid=$!
  tail -n +1 -f --pid="$pid" "$out" &
  copy_out=$!
  tail -n +1 -f --pid="$pid" "$err" >&2 &
  copy_err=$!
  code=0
  wait "$pid" || code=$?
  wait "$copy_out" "$copy_err" || true
  rm -f "$out" "$err"
  exit "$code"
fi
exec wine "$@"
