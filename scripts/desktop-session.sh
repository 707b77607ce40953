#!/usr/bin/env bash
# Runs one command on a private desktop: Xvfb at 1920x1080x24, the xcompmgr compositor (without one
# transparent pixels are black) and a private session bus; all three end with the command.
#   scripts/desktop-session.sh COMMAND [ARGS...]
# The command's exit code is this script's. ZIVO_SESSION_SIZE overrides the screen size.
set -uo pipefail
[ "$#" -gt 0 ] || { echo "usage: $0 COMMAND [ARGS...]" >&2; exit 2; }
for tool in Xvfb xcompmgr dbus-run-session; do
  command -v "$tool" >/dev/null 2>&1 || { echo "desktop-session: $tool is missing (scripts/bootstrap.sh test)" >&2; exit 127; }
done

work=$(mktemp -d)
xvfb_pid=""
compositor_pid=""
cleanup() {
  # By PID only: other sessions may run beside this one.
  [ -n "$compositor_pid" ] && kill "$compositor_pid" 2>/dev/null && wait "$compositor_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Xvfb picks a free display number itself and writes it to the given descriptor once it listens.
Xvfb -displayfd 3 -screen 0 "${ZIVO_SESSION_SIZE:-1920x1080x24}" -nolisten tcp 3>"$work/display" \
  >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.05
done
if [ ! -s "$work/display" ]; then
  echo "desktop-session: Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
unset WAYLAND_DISPLAY

xcompmgr -n >"$work/xcompmgr.log" 2>&1 &
compositor_pid=$!

# A private XDG_RUNTIME_DIR keeps the command's sockets out of the caller's.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
dbus-run-session -- "$@"
