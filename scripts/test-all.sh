#!/usr/bin/env bash
# Builds and runs every test runner, then prints one line "N passed, N failed[, N skipped]" summing
# them all, with each runner's wall time. Exits non-zero when anything failed.
# ZIVO_SKIP="wine fuzz sanitize tsan desktop packages" skips runners while developing.
set -uo pipefail
cd "$(dirname "$0")/.."
repo="$(pwd)"
jobs="${JOBS:-2}"
skip=" ${ZIVO_SKIP:-} "
passed=0
failed=0
skipped=0
log_dir="build/test-logs"
mkdir -p "$log_dir"
runner_started=$SECONDS

count() {  # count NAME PASSED FAILED [SKIPPED]: one runner's line, with its time since runner_started
  local skipped_here=${4:-0} time_here=$((SECONDS - runner_started))
  printf '== %s: %s passed, %s failed, %s skipped (%s s)\n' "$1" "$2" "$3" "$skipped_here" "$time_here"
  passed=$((passed + $2))
  failed=$((failed + $3))
  skipped=$((skipped + skipped_here))
  runner_started=$SECONDS
}

step_failed() {  # a runner that could not even run counts as one failure
  printf '== %s: could not run (see %s) (%s s)\n' "$1" "$2" "$((SECONDS - runner_started))"
  failed=$((failed + 1))
  runner_started=$SECONDS
}

ctest_counts() {  # parses "N% tests passed, F tests failed out of T" and the "(Skipped)" list
  local line total bad skip
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -1)
  [ -n "$line" ] || { echo "0 1 0"; return; }
  bad=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  total=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")
  # CTest counts a skipped test among the passed ones.
  skip=$(grep -cE '^\s+[0-9]+ - .* \(Skipped\)$' "$1")
  echo "$((total - bad - skip)) $bad $skip"
}

gtest_counts() {  # sums GoogleTest's own summaries: "[  PASSED  ] N tests.", "[  FAILED  ] N tests,"
  local p f s  # and "[  SKIPPED ] N tests,"
  p=$(grep -E '\[  PASSED  \] [0-9]+ test' "$1" | sed -E 's/.*\[  PASSED  \] ([0-9]+) test.*/\1/' | awk '{s+=$1} END {print s+0}')
  f=$(grep -E '\[  FAILED  \] [0-9]+ test' "$1" | sed -E 's/.*\[  FAILED  \] ([0-9]+) test.*/\1/' | awk '{s+=$1} END {print s+0}')
  s=$(grep -E '\[  SKIPPED \] [0-9]+ test' "$1" | sed -E 's/.*\[  SKIPPED \] ([0-9]+) test.*/\1/' | awk '{s+=$1} END {print s+0}')
  echo "${p:-0} ${f:-0} ${s:-0}"
}

run_ctest() {  # run_ctest NAME PRESET BUILD_TARGET_MAKE_RULE [whole-programs]
  local name=$1 preset=$2 rule=$3 whole=${4:-} log="$log_dir/$1.log"
  if ! make --no-print-directory "$rule" JOBS="$jobs" >"$log" 2>&1; then
    tail -40 "$log"
    step_failed "$name (build)" "$log"
    return
  fi
  if [ -n "$whole" ]; then
    # One CTest test per program: count the cases GoogleTest reports, plus programs that died.
    ctest --preset "$preset" -j "$jobs" --timeout 600 -V >>"$log" 2>&1
    read -r p f s < <(gtest_counts "$log")
    read -r _ dead _ < <(ctest_counts "$log")
    [ "$f" = 0 ] && [ "$dead" != 0 ] && f=$dead
  else
    ctest --preset "$preset" -j "$jobs" --timeout 300 >>"$log" 2>&1
    read -r p f s < <(ctest_counts "$log")
  fi
  [ "$f" = 0 ] || grep -E -A30 'The following tests FAILED|\[  FAILED  \]' "$log" | head -60
  count "$name" "$p" "$f" "$s"
}

# --- page build (needed by the native end-to-end tests) ------------------------------------------
if ! (cd page && npm run build) >"$log_dir/page-build.log" 2>&1; then
  tail -30 "$log_dir/page-build.log"
  step_failed "page build" "$log_dir/page-build.log"
else
  printf '== page build: built (%s s)\n' "$((SECONDS - runner_started))"
  runner_started=$SECONDS
fi

# --- native, Linux --------------------------------------------------------------------------------
run_ctest native linux native

# --- the desktop host on a private X server (scripts/desktop-session.sh) ---------------------------
case "$skip" in *" desktop "*) ;; *)
  log="$log_dir/desktop.log"
  desktop_tests=build/linux/tests/desktop/zivo_desktop_tests
  if [ -x "$desktop_tests" ]; then
    ZIVO_TEST_LOG_DIR="$repo/$log_dir" timeout 600 scripts/desktop-session.sh "$desktop_tests" --gtest_color=no \
      >"$log" 2>&1
    read -r p f s < <(gtest_counts "$log")
    # No summary at all: the program died or never started.
    [ "$p" = 0 ] && [ "$f" = 0 ] && [ "$s" = 0 ] && f=1
    [ "$f" = 0 ] || grep -E -B2 -A20 'Failure|\[  FAILED  \]' "$log" | head -80
    count desktop "$p" "$f" "$s"
  else
    step_failed desktop "$desktop_tests missing: GTK 3 and WebKitGTK 4.1 (scripts/bootstrap.sh test)"
  fi
  ;;
esac

# --- native unit tests with AddressSanitizer and UndefinedBehaviorSanitizer -----------------------
case "$skip" in *" sanitize "*) ;; *)
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_ctest sanitize sanitize native-sanitize ;;
esac

# --- the tests where threads meet, once with ThreadSanitizer (test preset tsan names them) ---------
case "$skip" in *" tsan "*) ;; *)
  run_ctest tsan tsan native-tsan ;;
esac

# --- fuzzers, a bounded number of runs each on a copy of their corpus -----------------------------
case "$skip" in *" fuzz "*) ;; *)
  log="$log_dir/fuzz.log"
  if make --no-print-directory native-fuzz JOBS="$jobs" >"$log" 2>&1; then
    for corpus in tests/fuzz/corpus/*/; do
      name=$(basename "$corpus")
      work=$(mktemp -d)
      cp -r "$corpus"/. "$work"/
      if "build/fuzz/tests/fuzz/$name" -runs="${ZIVO_FUZZ_RUNS:-25000}" -max_len=4096 "$work" >>"$log" 2>&1; then
        count "fuzz $name" 1 0
      else
        tail -30 "$log"
        count "fuzz $name" 0 1
      fi
      rm -rf "$work"
    done
  else
    tail -30 "$log"
    step_failed "fuzz (build)" "$log"
  fi
  ;;
esac

# --- page unit tests (vitest) ---------------------------------------------------------------------
log="$log_dir/vitest.log"
(cd page && npx vitest run --reporter=default --reporter=json --outputFile=test-results/vitest.json) >"$log" 2>&1
if [ -f page/test-results/vitest.json ]; then
  read -r p f s < <(node -e 'const r=require(process.argv[1]);console.log(r.numPassedTests, r.numFailedTests + (r.numRuntimeErrorTestSuites||0), (r.numPendingTests||0) + (r.numTodoTests||0))' "$repo/page/test-results/vitest.json")
  [ "$f" = 0 ] || tail -60 "$log"
  count vitest "$p" "$f" "$s"
else
  tail -40 "$log"
  step_failed vitest "$log"
fi

playwright_counts() {  # results.json -> "passed failed skipped"
  node -e 'const s=require(require("path").resolve(process.argv[1])).stats;console.log(s.expected + (s.flaky||0), s.unexpected, s.skipped||0)' "$1" \
    || echo "0 1 0"
}

run_playwright() {  # run_playwright NAME [env assignments...]
  local name=$1 log="$log_dir/$1.log" results="page/test-results/$1.json"
  shift
  rm -f "$results"
  (cd page && env "$@" ZIVO_E2E_JSON="test-results/$name.json" npx playwright test) >"$log" 2>&1
  if [ -f "$results" ]; then
    read -r p f s < <(playwright_counts "$results")
    [ "$f" = 0 ] || tail -80 "$log"
    count "$name" "$p" "$f" "$s"
  else
    tail -40 "$log"
    step_failed "$name" "$log"
  fi
}

# --- end to end through the browser host on Linux -------------------------------------------------
run_playwright e2e ZIVO_EXE="$repo/build/linux/zivo"

# --- Windows: cross-compiled tests and zivo.exe under Wine ----------------------------------------
case "$skip" in *" wine "*) ;; *)
  # The prefix is made once, before any Windows program starts; a half-made one is made again.
  if ! scripts/wine-run.sh --prepare >"$log_dir/wine-prefix.log" 2>&1; then
    tail -20 "$log_dir/wine-prefix.log"
    step_failed "wine prefix" "$log_dir/wine-prefix.log"
  else
    run_ctest windows mingw native-mingw whole-programs
  fi
  if [ -f build/mingw/zivo.exe ]; then
    wine_prefix="${ZIVO_WINEPREFIX:-$repo/build/wineprefix}"
    run_playwright e2e-wine ZIVO_EXE="$repo/build/mingw/zivo.exe" ZIVO_WRAPPER="$repo/scripts/wine-run.sh" \
      ZIVO_E2E_SUBSET=wine ZIVO_E2E_DATA_ROOT="$wine_prefix/drive_c/users/$(id -un)/AppData/Local"
  else
    step_failed "e2e-wine" "build/mingw/zivo.exe missing"
  fi
  ;;
esac

# --- the packages as a user gets them: .deb unpacked and started, setup installed under Wine -------
case "$skip" in *" packages "*) ;; *)
  log="$log_dir/packages-runner.log"
  package_kinds=deb
  case "$skip" in *" wine "*) ;; *) package_kinds="deb windows" ;; esac
  # shellcheck disable=SC2086
  scripts/test-packages.sh $package_kinds >"$log" 2>&1
  grep -E '^(size: |not ok )' "$log"
  p=$(grep -c '^ok - ' "$log")
  f=$(grep -c '^not ok - ' "$log")
  [ "$p" != 0 ] || [ "$f" != 0 ] || f=1
  count packages "$p" "$f"
  ;;
esac

printf '== total: %s s (%s min)\n' "$SECONDS" "$(((SECONDS + 30) / 60))"
summary="$passed passed, $failed failed"
[ "$skipped" -eq 0 ] || summary+=", $skipped skipped"
echo "$summary"
[ "$failed" -eq 0 ]
