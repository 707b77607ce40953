#!/usr/bin/env bash
# Prints Zivo's measured figures; nothing here is asserted.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "== page bundle"
node scripts/page-bundle-size.mjs page/dist
echo "== resting notch page: JS heap in Chromium after garbage collection"
(cd page && node scripts/heap.mjs ../build/linux/zivo dist)
echo "== native benchmarks"
build/linux/bench/zivo_bench --benchmark_min_time=0.2
echo "== desktop host"
scripts/bench-desktop.sh
echo "== browser host under abuse (no token): page calls and memory"
/usr/bin/python3 scripts/bench-host-abuse.py build/linux/zivo 10
