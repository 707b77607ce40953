#!/usr/bin/env bash
# The system services the native and end-to-end tests talk to, started once per test runner on
# private addresses so nothing reaches this machine's own session, sound or system services:
#   scripts/test-peers.sh start DIR   a session bus with a notification daemon (dbusmock) and a
#                                     file manager that logs what it is asked to show, a stand-in
#                                     system bus with NetworkManager, BlueZ, UPower and logind mocks,
#                                     PulseAudio with two null sinks ("zivo_a" the default, "zivo_b")
#                                     and the web service stand-ins (scripts/fake-services.sh);
#                                     writes DIR/env
#                                     (KEY=VALUE lines to export) and DIR/pids
#   scripts/test-peers.sh stop DIR    ends them by their PIDs
# Tests read DIR/env (tests/support/test_peers.h; page/e2e/helpers/peers.ts).
set -euo pipefail
what="${1:-}"
dir="${2:-}"
[ -n "$what" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }

stop_peers() {
  [ -f "$dir/pids" ] || return 0
  while read -r pid; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  done <"$dir/pids"
  # Give them a moment, then make sure.
  for _ in $(seq 20); do
    alive=0
    while read -r pid; do [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && alive=1; done <"$dir/pids"
    [ "$alive" = 0 ] && break
    sleep 0.1
  done
  while read -r pid; do [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true; done <"$dir/pids"
  rm -f "$dir/pids" "$dir/env"
}

if [ "$what" = stop ]; then
  "$(dirname "$0")/fake-services.sh" stop "$dir"
  stop_peers
  exit 0
fi
[ "$what" = start ] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }

mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"
stop_peers  # a runner that died left its peers behind
rm -rf "$dir/run"
mkdir -p "$dir/run"
chmod 700 "$dir/run"
: >"$dir/pids"

start_bus() {  # start_bus NAME -> prints the address; records the PID
  local out
  out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 --address="unix:path=$dir/$1")
  sed -n 2p <<<"$out" >>"$dir/pids"
  sed -n 1p <<<"$out"
}

session_bus=$(start_bus session-bus)
# dbus-daemon's system configuration needs root-owned policy and a fixed socket; a second session
# bus stands in for it, and Zivo is pointed at it with DBUS_SYSTEM_BUS_ADDRESS.
system_bus=$(start_bus system-bus)

# NetworkManager, BlueZ, UPower and logind as python3-dbusmock templates on the stand-in system
# bus: a power action in a test reaches logind's mock, never this machine. Tests shape them through
# the mocks' own org.freedesktop.DBus.Mock methods.
for template in networkmanager bluez5 upower logind; do
  DBUS_SYSTEM_BUS_ADDRESS="$system_bus" /usr/bin/python3 -m dbusmock --system --template "$template" \
    </dev/null >"$dir/mock-$template.log" 2>&1 &
  echo $! >>"$dir/pids"
done
# A notification daemon on the session bus, so notify-send has someone to talk to while Zivo's
# monitor listens in. dbusmock's Python needs Debian's interpreter (gi, dbus).
if [ -x /usr/bin/python3 ] && /usr/bin/python3 -c 'import dbusmock' 2>/dev/null; then
  DBUS_SESSION_BUS_ADDRESS="$session_bus" /usr/bin/python3 -m dbusmock --session --template notification_daemon \
    </dev/null >"$dir/notification-daemon.log" 2>&1 &
  echo $! >>"$dir/pids"
  for _ in $(seq 100); do
    owned=$(dbus-send --bus="$session_bus" --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null || true)
    case "$owned" in *true*) break ;; esac
    sleep 0.05
  done
fi

export XDG_RUNTIME_DIR="$dir/run"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --log-target=file:"$dir/pulse.log" \
  --load=module-native-protocol-unix \
  --load="module-null-sink sink_name=zivo_a sink_properties=device.description=Zivo_Speakers norewinds=1 rate=48000" \
  --load="module-null-sink sink_name=zivo_b sink_properties=device.description=Zivo_Headphones norewinds=1 rate=48000" \
  --load="module-null-source source_name=zivo_mic rate=48000" \
  </dev/null >/dev/null 2>&1 &
echo $! >>"$dir/pids"
pulse_server="unix:$dir/run/pulse/native"
for _ in $(seq 100); do
  PULSE_SERVER="$pulse_server" pactl info >/dev/null 2>&1 && break
  sleep 0.05
done
PULSE_SERVER="$pulse_server" pactl set-default-sink zivo_a
PULSE_SERVER="$pulse_server" pactl set-default-source zivo_mic

# The mocks own their names once they answer.
for name in org.freedesktop.NetworkManager org.bluez org.freedesktop.UPower org.freedesktop.login1; do
  for _ in $(seq 100); do
    dbus-send --bus="$system_bus" --print-reply --dest=org.freedesktop.DBus / \
      org.freedesktop.DBus.NameHasOwner "string:$name" 2>/dev/null | grep -q 'boolean true' && break
    sleep 0.05
  done
done

# The desktop's file manager, as far as revealing a file goes: it logs each ShowItems call.
: >"$dir/file-manager.log"
DBUS_SESSION_BUS_ADDRESS="$session_bus" /usr/bin/python3 "$(dirname "$0")/../tests/helpers/fake_file_manager.py" \
  "$dir/file-manager.log" </dev/null >/dev/null 2>&1 &
echo $! >>"$dir/pids"
for _ in $(seq 100); do
  DBUS_SESSION_BUS_ADDRESS="$session_bus" dbus-send --session --print-reply --dest=org.freedesktop.DBus \
    /org/freedesktop/DBus org.freedesktop.DBus.GetNameOwner string:org.freedesktop.FileManager1 \
    >/dev/null 2>&1 && break
  sleep 0.05
done

cat >"$dir/env" <<ENV
XDG_RUNTIME_DIR=$dir/run
DBUS_SESSION_BUS_ADDRESS=$session_bus
DBUS_SYSTEM_BUS_ADDRESS=$system_bus
PULSE_SERVER=$pulse_server
ZIVO_FILE_MANAGER_LOG=$dir/file-manager.log
ENV
# The web services' stand-ins (weather, calendar feeds, updates) on loopback; their addresses,
# ZIVO_GEOCODING_URL and ZIVO_FORECAST_URL among them, join the env file.
"$(dirname "$0")/fake-services.sh" start "$dir"
cat "$dir/fake-services.env" >>"$dir/env"
