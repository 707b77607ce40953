#!/usr/bin/env bash
# Starts Zivo: the desktop host where a display is available and that host is built, otherwise the
# browser host, whose address is printed.
set -euo pipefail
cd "$(dirname "$0")/.."
exe=build/linux/zivo
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && "$exe" --help 2>&1 | grep -q -- '--host=desktop'; then
  exec "$exe" --host=desktop
fi
exec "$exe" --host=browser --port "${ZIVO_PORT:-0}"
