#!/usr/bin/env bash
# Starts Zivo: the desktop host where a display is available and that host is built, otherwise the
# browser host, whose address is printed.
set -euo pipefail
cd "$(dirname "$0")/.."
exe=build/linux/zivo
# The usage text names --host=desktop only in a build that has the desktop host.
usage=$("$exe" --help 2>&1 || true)
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && grep -q -- '--host=desktop' <<<"$usage"; then
  exec "$exe" --host=desktop
fi
exec "$exe" --host=browser --port "${ZIVO_PORT:-0}"
