#!/usr/bin/env bash
# Stand-ins for the web services Zivo calls (weather, calendar feeds, the update feed and its
# downloads), on loopback, started once per test runner:
#   scripts/fake-services.sh start DIR   writes DIR/fake-services.env (KEY=VALUE lines: the plain and
#                                        TLS addresses, ZIVO_GEOCODING_URL, ZIVO_FORECAST_URL,
#                                        ZIVO_LRCLIB_URL, ZIVO_LYRICS_FALLBACK_URL) and
#                                        DIR/fake-services.pid
#   scripts/fake-services.sh stop DIR    ends it by its PID
set -euo pipefail
what="${1:-}"
dir="${2:-}"
[ -n "$what" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }
repo="$(cd "$(dirname "$0")/.." && pwd)"

stop_server() {
  [ -f "$dir/fake-services.pid" ] || return 0
  pid=$(cat "$dir/fake-services.pid")
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null || true
  rm -f "$dir/fake-services.pid" "$dir/fake-services.env"
}

if [ "$what" = stop ]; then
  stop_server
  exit 0
fi
[ "$what" = start ] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"
stop_server
# A certificate nobody trusts: a client that accepts it does not verify.
if [ ! -f "$dir/fake-tls.pem" ]; then
  openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=127.0.0.1" \
    -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" \
    -keyout "$dir/fake-tls.key" -out "$dir/fake-tls.pem" >/dev/null 2>&1
fi
/usr/bin/python3 "$repo/tests/support/fake_services.py" "$repo/tests/data" "$dir" "$dir/fake-tls.pem" "$dir/fake-tls.key" \
  </dev/null >"$dir/fake-services.log" 2>&1 &
echo $! >"$dir/fake-services.pid"
for _ in $(seq 100); do
  [ -f "$dir/fake-services.env" ] && exit 0
  kill -0 "$(cat "$dir/fake-services.pid")" 2>/dev/null || break
  sleep 0.05
done
echo "fake services did not start (see $dir/fake-services.log)" >&2
cat "$dir/fake-services.log" >&2 || true
exit 1
