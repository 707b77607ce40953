#!/usr/bin/env bash
# Prints Zivo's measured figures; nothing here is asserted.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "== page bundle"
node scripts/page-bundle-size.mjs page/dist
echo "== resting notch page: JS heap in Chromium after garbage collection"
(cd page && node scripts/heap.mjs ../build/linux/zivo dist)
echo "== native benchmarks"
# The spectrum benchmarks capture from a private sound server, as in the tests; the update download
# is measured against the loopback stand-in the same script starts, beside curl writing the same file.
peers="build/linux/bench-peers"
scripts/test-peers.sh start "$peers" >/dev/null
trap 'scripts/test-peers.sh stop "$peers"' EXIT
set -a
. "$peers/env"
set +a
build/linux/bench/zivo_bench --benchmark_min_time=0.2
echo "== media tab: frame times while the lyric list scrolls (mpv, fake LRCLIB)"
(cd page && node scripts/lyricFrames.mjs ../build/linux/zivo dist)
echo "== curl: the same 64 MB download to a file (five runs)"
for _ in 1 2 3 4 5; do
  curl -s -o /tmp/zivo-bench-curl.bin -w '%{size_download} bytes in %{time_total} s = %{speed_download} B/s\n' \
    "$ZIVO_FAKE_HTTP/bench/payload.bin"
done
rm -f /tmp/zivo-bench-curl.bin
echo "== desktop host"
scripts/bench-desktop.sh
echo "== browser host under abuse (no token): page calls and memory"
/usr/bin/python3 scripts/bench-host-abuse.py build/linux/zivo 10
