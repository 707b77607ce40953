#!/usr/bin/env bash
# Prints the desktop host's figures beside the web engine's floor on one private X server; nothing
# here is asserted.
#   scripts/bench-desktop.sh            (starts its own session through scripts/desktop-session.sh)
# The floor is build/linux/bench/zivo_floor: one undecorated RGBA WebKitGTK window of the notch's
# size at the top centre showing a static black pill. It runs first, then Zivo, one after the other.
# ZIVO_EXE (default build/linux/zivo), ZIVO_FLOOR_EXE and ZIVO_PAGE_DIR (default page/dist) choose
# what runs; ZIVO_BENCH_WINDOW sets the CPU windows in seconds (default 30).
# Start-up: wall-clock milliseconds from just before the process starts to each phase both programs
# print (ZIVO_STARTUP_PHASES for Zivo); "first-frame" is posted by the page from the second animation
# frame after the pill was drawn, i.e. once the first frame with the pill was painted.
# CPU: utime + stime from /proc/<pid>/stat of every process of the tree over each window, as % of one
# core. The floor is idle and visible; Zivo is asleep (pointer parked away: the idle notch hides
# after about 6.5 s) and then awake (pointer on the pill: panel open, fast watcher tick).
# Memory: PSS (/proc/<pid>/smaps_rollup) of every process of the tree 10 s after start, by kind.
set -uo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

if [ -z "${ZIVO_BENCH_IN_SESSION:-}" ]; then
  for tool in Xvfb xcompmgr dbus-run-session xdotool; do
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
floor=${ZIVO_FLOOR_EXE:-$repo/build/linux/bench/zivo_floor}
page=${ZIVO_PAGE_DIR:-$repo/page/dist}
window=${ZIVO_BENCH_WINDOW:-30}
for program in "$exe" "$floor"; do
  [ -x "$program" ] || { echo "desktop bench skipped: $program is not built"; exit 0; }
done
[ -f "$page/index.html" ] || { echo "desktop bench skipped: no page in $page (make page)"; exit 0; }

root=$(mktemp -d)
running=""
stop_running() {
  if [ -n "$running" ] && kill -0 "$running" 2>/dev/null; then
    kill "$running" 2>/dev/null
    for _ in $(seq 100); do kill -0 "$running" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$running" 2>/dev/null
  fi
  [ -n "$running" ] && wait "$running" 2>/dev/null
  running=""
}
finish() {
  stop_running
  rm -rf "$root"
}
trap finish EXIT

now_ms() { echo $(($(date +%s%N) / 1000000)); }
load() { cut -d' ' -f1-3 /proc/loadavg; }
# PIDs of the process and all its descendants (WebKit's children may sit under a sandbox helper).
tree_pids() {
  ps -e -o pid=,ppid= | awk -v top="$1" '
    { parent[$1] = $2; pids[NR] = $1 }
    END {
      keep[top] = 1; out = top; grew = 1
      while (grew) {
        grew = 0
        for (i in pids) { p = pids[i]; if (!(p in keep) && (parent[p] in keep)) { keep[p] = 1; out = out " " p; grew = 1 } }
      }
      print out
    }'
}
# UI (the program itself), web, network, or the helper's own name.
process_kind() {
  local name
  [ "$1" = "$running" ] && { echo UI; return; }
  name=$(basename "$(tr '\0' '\n' <"/proc/$1/cmdline" 2>/dev/null | head -1)")
  case "$name" in
    WebKitWebProcess) echo web ;;
    WebKitNetworkProcess) echo network ;;
    *) echo "${name:-gone}" ;;
  esac
}
pss_kb() { awk '/^Pss:/ { print $2 }' "/proc/$1/smaps_rollup" 2>/dev/null; }
cpu_ticks() { local line; line=$(cat "/proc/$1/stat" 2>/dev/null) || return; echo "${line##*) }" | awk '{ print $12 + $13 }'; }
notch_visible() { [ -n "$(xdotool search --onlyvisible --name '^Zivo$' 2>/dev/null)" ]; }
ticks_per_second=$(getconf CLK_TCK)

# Results, keyed "<side>.<figure>".
declare -A fig

# CPU of the whole tree over one window, % of one core, into fig[$1.$2].
measure_cpu() {
  local side=$1 figure=$2 pids pid before_ms after_ms total=0
  pids=$(tree_pids "$running")
  declare -A before
  for pid in $pids; do before[$pid]=$(cpu_ticks "$pid"); done
  fig[$side.$figure.load]=$(load)
  before_ms=$(now_ms)
  sleep "$window"
  after_ms=$(now_ms)
  for pid in $pids; do
    local after
    after=$(cpu_ticks "$pid")
    [ -n "$after" ] && [ -n "${before[$pid]}" ] || continue
    total=$((total + after - before[$pid]))
  done
  fig[$side.$figure]=$(awk -v d="$total" -v hz="$ticks_per_second" -v ms=$((after_ms - before_ms)) \
    'BEGIN { printf "%.2f", 100 * d / hz / (ms / 1000) }')
}

# PSS by process kind, MB, into fig[$1.pss.<kind>] and fig[$1.pss].
record_pss() {
  local side=$1 pid kind kb total=0
  declare -A by_kind
  for pid in $(tree_pids "$running"); do
    kind=$(process_kind "$pid")
    kb=$(pss_kb "$pid")
    [ -n "$kb" ] || continue
    by_kind[$kind]=$((${by_kind[$kind]:-0} + kb))
    total=$((total + kb))
  done
  fig[$side.pss]=$(awk -v k="$total" 'BEGIN { printf "%.1f", k / 1024 }')
  fig[$side.pss.kinds]=""
  for kind in UI web network; do
    fig[$side.pss.$kind]=$(awk -v k="${by_kind[$kind]:-0}" 'BEGIN { printf "%.1f", k / 1024 }')
    unset "by_kind[$kind]"
  done
  for kind in "${!by_kind[@]}"; do
    fig[$side.pss.kinds]+=" $kind $(awk -v k="${by_kind[$kind]}" 'BEGIN { printf "%.1f", k / 1024 }')"
  done
}

# Waits for the "first-frame" phase in the log and turns every phase into ms after the start. On a
# loaded machine the page's first frame can take longer than the idle notch waits before it hides,
# and a hidden page paints no frame: the figure is then missing, the rest is still measured.
read_phases() {
  local side=$1 start=$2 log=$3
  for _ in $(seq 300); do
    grep -q '^phase first-frame ' "$log" && break
    kill -0 "$running" 2>/dev/null || break
    sleep 0.05
  done
  if ! kill -0 "$running" 2>/dev/null; then
    echo "desktop bench: $side ended before it painted a pill; it said:"
    tail -20 "$log"
    return 1
  fi
  fig[$side.phases]=$(awk -v start="$start" '/^phase / { printf "%s%s %d ms", sep, $2, $3 - start; sep = ", " }' "$log")
  fig[$side.first]=$(awk -v start="$start" '/^phase first-frame / { print $3 - start }' "$log")
  [ -n "${fig[$side.first]}" ] || fig[$side.first]="- (no frame before it hid)"
  fig[$side.start.load]=$(load)
}

wait_until() { while [ "$(now_ms)" -lt "$1" ]; do sleep 0.1; done; }

xdotool mousemove 100 700
# Whichever program starts first would pay for starting the session's accessibility bus.
export NO_AT_BRIDGE=1

# The floor: idle and visible.
start=$(now_ms)
"$floor" >"$root/floor.log" 2>&1 &
running=$!
read_phases floor "$start" "$root/floor.log" || exit 0
wait_until $((start + 10000))
record_pss floor
measure_cpu floor idle
stop_running

# Zivo: asleep, then awake.
mkdir -p "$root/Zivo"
echo '{"has_accepted_eula": true, "has_seen_guide": true}' >"$root/Zivo/state.json"
start=$(now_ms)
LOCALAPPDATA="$root" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" XDG_CACHE_HOME="$root/cache" \
  ZIVO_PAGE_DIR="$page" ZIVO_STARTUP_PHASES=1 "$exe" --host=desktop >"$root/zivo.log" 2>&1 &
running=$!
read_phases zivo "$start" "$root/zivo.log" || exit 0
wait_until $((start + 10000))
rest_state=$(notch_visible && echo awake || echo asleep)
record_pss zivo
for _ in $(seq 100); do notch_visible || break; sleep 0.2; done
sleep 2
measure_cpu zivo idle
xdotool mousemove 960 0
sleep 0.5
xdotool mousemove 960 10
for _ in $(seq 50); do notch_visible && break; sleep 0.2; done
sleep 3
measure_cpu zivo awake
xdotool mousemove 100 700
stop_running

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a ~ /^[0-9.]+$/ && b + 0 > 0) printf "%.2fx", a / b; else print "-" }'; }
echo "== desktop host beside the floor (Xvfb 1920x1080, xcompmgr; $(basename "$exe"), page $page)"
printf '%-44s %-22s %-22s %s\n' figure floor zivo ratio
printf '%-44s %-22s %-22s %s\n' "CPU ${window} s, % of one core (idle / asleep)" "${fig[floor.idle]}" "${fig[zivo.idle]}" \
  "$(ratio "${fig[zivo.idle]}" "${fig[floor.idle]}")"
printf '%-44s %-22s %-22s %s\n' "CPU ${window} s, % of one core (awake, panel open)" "-" "${fig[zivo.awake]}" "-"
printf '%-44s %-22s %-22s %s\n' "PSS at 10 s, MB, whole tree (zivo ${rest_state})" "${fig[floor.pss]}" "${fig[zivo.pss]}" \
  "$(ratio "${fig[zivo.pss]}" "${fig[floor.pss]}")"
for kind in UI web network; do
  printf '%-44s %-22s %-22s %s\n' "  PSS $kind" "${fig[floor.pss.$kind]}" "${fig[zivo.pss.$kind]}" \
    "$(ratio "${fig[zivo.pss.$kind]}" "${fig[floor.pss.$kind]}")"
done
[ -n "${fig[floor.pss.kinds]}${fig[zivo.pss.kinds]}" ] &&
  echo "  other processes: floor${fig[floor.pss.kinds]:- none}; zivo${fig[zivo.pss.kinds]:- none}"
printf '%-44s %-22s %-22s %s\n' "first painted pill, ms after process start" "${fig[floor.first]}" "${fig[zivo.first]}" \
  "$(ratio "${fig[zivo.first]}" "${fig[floor.first]}")"
echo "start-up phases, floor: ${fig[floor.phases]}"
echo "start-up phases, zivo:  ${fig[zivo.phases]}"
echo "load average (1, 5, 15 min): floor start ${fig[floor.start.load]}, idle ${fig[floor.idle.load]}; zivo start ${fig[zivo.start.load]}, asleep ${fig[zivo.idle.load]}, awake ${fig[zivo.awake.load]}"
