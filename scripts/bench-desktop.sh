#!/usr/bin/env bash
# Prints the desktop host's figures on a private X server; nothing here is asserted.
#   scripts/bench-desktop.sh            (starts its own session through scripts/desktop-session.sh)
# ZIVO_EXE (default build/linux/zivo) and ZIVO_PAGE_DIR (default page/dist) choose what runs;
# ZIVO_BENCH_WINDOW sets the CPU windows in seconds (default 60).
# Start-up time: from just before the process starts to the first screenshot whose pixel at the
# resting pill's middle (960, 4) differs from the bare desktop; screenshots are taken back to back
# (about every 50 ms plus the time one takes), so the figure is that coarse.
# CPU: utime + stime from /proc/<pid>/stat over each window, as % of one core. "Asleep" is the
# pointer parked away (the idle notch hides after about 6.5 s); "awake" is the pointer resting on
# the pill, so the panel is open and the watcher ticks at its fast rate (eco sleep cannot be turned
# off from outside, so a pointer away always ends in sleep).
set -uo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

if [ -z "${ZIVO_BENCH_IN_SESSION:-}" ]; then
  for tool in Xvfb xcompmgr dbus-run-session xdotool import convert; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "desktop bench skipped: $tool is missing (scripts/bootstrap.sh test)"
      exit 0
    fi
  done
  # The session's bus and accessibility daemons chatter: shown only when the run fails.
  chatter=$(mktemp)
  ZIVO_BENCH_IN_SESSION=1 scripts/desktop-session.sh "$repo/scripts/bench-desktop.sh" 2>"$chatter" |
    grep -v '^SpiRegistry daemon'
  code=${PIPESTATUS[0]}
  [ "$code" -eq 0 ] || cat "$chatter" >&2
  rm -f "$chatter"
  exit "$code"
fi

exe=${ZIVO_EXE:-$repo/build/linux/zivo}
page=${ZIVO_PAGE_DIR:-$repo/page/dist}
window=${ZIVO_BENCH_WINDOW:-60}
[ -x "$exe" ] || { echo "desktop bench skipped: $exe is not built"; exit 0; }
[ -f "$page/index.html" ] || { echo "desktop bench skipped: no page in $page (make page)"; exit 0; }

root=$(mktemp -d)
zivo_pid=""
finish() {
  if [ -n "$zivo_pid" ] && kill -0 "$zivo_pid" 2>/dev/null; then
    kill "$zivo_pid" 2>/dev/null
    for _ in $(seq 100); do kill -0 "$zivo_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$zivo_pid" 2>/dev/null
  fi
  wait 2>/dev/null
  rm -rf "$root"
}
trap finish EXIT

now_ms() { echo $(($(date +%s%N) / 1000000)); }
pixel_at() {  # x y: the screen's pixel there
  import -window root "$root/shot.png" 2>/dev/null &&
    convert "$root/shot.png" -format "%[pixel:p{$1,$2}]" info: 2>/dev/null
}
# PIDs of the process and all its descendants (WebKit's children may sit under a sandbox helper).
tree_pids() {
  local pids="$1" next="$1" found
  while [ -n "$next" ]; do
    found=""
    for stat in /proc/[0-9]*/stat; do
      local line rest ppid
      line=$(cat "$stat" 2>/dev/null) || continue
      rest=${line##*) }
      ppid=$(echo "$rest" | cut -d' ' -f2)
      for parent in $next; do
        [ "$ppid" = "$parent" ] && found="$found ${stat//[^0-9]/}"
      done
    done
    next=$(echo $found)
    [ -n "$next" ] && pids="$pids $next"
  done
  echo "$pids"
}
process_name() { basename "$(tr '\0' '\n' <"/proc/$1/cmdline" 2>/dev/null | head -1)"; }
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null; }
cpu_ticks() { local line; line=$(cat "/proc/$1/stat" 2>/dev/null) || return; echo "${line##*) }" | awk '{ print $12 + $13 }'; }
notch_visible() { [ -n "$(xdotool search --onlyvisible --name '^Zivo$' 2>/dev/null)" ]; }

mkdir -p "$root/Zivo"
echo '{"has_accepted_eula": true, "has_seen_guide": true}' >"$root/Zivo/state.json"
xdotool mousemove 100 700
desktop=$(pixel_at 960 4)

start=$(now_ms)
LOCALAPPDATA="$root" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" XDG_CACHE_HOME="$root/cache" \
  ZIVO_PAGE_DIR="$page" "$exe" --host=desktop >"$root/output.log" 2>&1 &
zivo_pid=$!
painted=""
while [ $(($(now_ms) - start)) -lt 30000 ]; do
  seen=$(pixel_at 960 4)
  if [ -n "$seen" ] && [ "$seen" != "$desktop" ]; then painted=$(($(now_ms) - start)); break; fi
  kill -0 "$zivo_pid" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$painted" ]; then
  echo "desktop bench: no painted pill within 30 s; zivo said:"
  tail -20 "$root/output.log"
  exit 0
fi

ticks_per_second=$(getconf CLK_TCK)
declare -A rss_rest rss_asleep rss_awake cpu_asleep cpu_awake names

# CPU of every process of the tree over one window: fills the named array with % of one core.
measure_cpu() {
  local -n out=$1
  local pids pid before_ms after_ms
  pids=$(tree_pids "$zivo_pid")
  declare -A before
  for pid in $pids; do before[$pid]=$(cpu_ticks "$pid"); done
  before_ms=$(now_ms)
  sleep "$window"
  after_ms=$(now_ms)
  for pid in $pids; do
    local after
    after=$(cpu_ticks "$pid")
    [ -n "$after" ] && [ -n "${before[$pid]}" ] || continue
    out[$pid]=$(awk -v d=$((after - before[$pid])) -v hz="$ticks_per_second" -v ms=$((after_ms - before_ms)) \
      'BEGIN { printf "%.2f", 100 * d / hz / (ms / 1000) }')
  done
}
record_rss() {
  local -n out=$1
  local pid
  for pid in $(tree_pids "$zivo_pid"); do
    out[$pid]=$(rss_kb "$pid")
    names[$pid]=$(process_name "$pid")
  done
}

# At rest: 10 s after start with the pointer away.
while [ $(($(now_ms) - start)) -lt 10000 ]; do sleep 0.2; done
record_rss rss_rest
rest_state=$(notch_visible && echo awake || echo asleep)

# Asleep: the pointer stays away; wait for the sleep first.
for _ in $(seq 100); do notch_visible || break; sleep 0.2; done
sleep 2
measure_cpu cpu_asleep
record_rss rss_asleep

# Awake: the pointer on the pill wakes the notch and opens the panel.
xdotool mousemove 960 0
sleep 0.5
xdotool mousemove 960 10
for _ in $(seq 50); do notch_visible && break; sleep 0.2; done
sleep 3
measure_cpu cpu_awake
record_rss rss_awake
xdotool mousemove 100 700

mb() { [ -n "${1:-}" ] && awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }' || echo "-"; }
echo "== desktop host (Xvfb 1920x1080, xcompmgr; $(basename "$exe"), page $page)"
echo "start-up to the first painted pill: ${painted} ms"
echo "resident memory at 10 s is taken with the notch ${rest_state}; CPU windows are ${window} s"
printf '%-24s %8s %12s %12s %12s %12s %12s\n' process pid "RSS@10s MB" "RSS sleep MB" "RSS awake MB" "CPU sleep %" "CPU awake %"
total_rest=0; total_asleep=0; total_awake=0
for pid in $(tree_pids "$zivo_pid"); do
  [ -n "${names[$pid]:-}" ] || names[$pid]=$(process_name "$pid")
  printf '%-24s %8s %12s %12s %12s %12s %12s\n' "${names[$pid]}" "$pid" "$(mb "${rss_rest[$pid]:-}")" \
    "$(mb "${rss_asleep[$pid]:-}")" "$(mb "${rss_awake[$pid]:-}")" "${cpu_asleep[$pid]:--}" "${cpu_awake[$pid]:--}"
  total_rest=$((total_rest + ${rss_rest[$pid]:-0}))
  total_asleep=$((total_asleep + ${rss_asleep[$pid]:-0}))
  total_awake=$((total_awake + ${rss_awake[$pid]:-0}))
done
printf '%-24s %8s %12s %12s %12s\n' "all together" "" "$(mb "$total_rest")" "$(mb "$total_asleep")" "$(mb "$total_awake")"
