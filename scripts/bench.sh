#!/usr/bin/env bash
# Prints Zivo's measured figures; nothing here is asserted.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "== page bundle"
node scripts/page-bundle-size.mjs page/dist
echo "== resting notch page: JS heap in Chromium after garbage collection"
(cd page && node scripts/heap.mjs ../build/linux/zivo dist)
echo "== native benchmarks"
# The spectrum benchmarks capture from a sound server: a private one, as in the tests.
peers="build/linux/bench-peers"
scripts/test-peers.sh start "$peers" >/dev/null
trap 'scripts/test-peers.sh stop "$peers"' EXIT
env $(cat "$peers/env") build/linux/bench/zivo_bench --benchmark_min_time=0.2
echo "== desktop host"
scripts/bench-desktop.sh
