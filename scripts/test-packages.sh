#!/usr/bin/env bash
# The packages as a user gets them, made from the existing builds (build/linux, build/mingw):
#   deb:      made, checked by lintian, unpacked with dpkg-deb -x into a temporary root, and the
#             unpacked program serves its page and registers its autostart entry (the @installed end-to-end tests)
#   windows:  the setup installs silently in the Wine prefix of the Windows tests; the installed
#             zivo.exe serves its page and answers get_app_version; launch at start-up writes the
#             Run value with the installed path; the uninstaller stops a running Zivo and removes the
#             program, its shortcut and keys and the Run value, but not the data folder
#   scripts/test-packages.sh [deb] [windows]     (both when none is named)
# Prints "ok - ..." or "not ok - ..." per check, package sizes, and "packages: N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
repo="$(pwd)"
version=$(sed -nE 's/^project\(zivo VERSION ([0-9.]+) .*/\1/p' CMakeLists.txt)
log_dir="$repo/build/test-logs"
mkdir -p "$log_dir"
passed=0
failed=0
work=$(mktemp -d)
background_pid=""
cleanup() {
  [ -z "$background_pid" ] || kill "$background_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

check() {  # check NAME COMMAND...: one line per check, the command's output in the log
  local name=$1
  shift
  if "$@" >>"$log_dir/packages.log" 2>&1; then
    echo "ok - $name"
    passed=$((passed + 1))
  else
    echo "not ok - $name (see build/test-logs/packages.log)"
    failed=$((failed + 1))
    return 1
  fi
}

installed_e2e() {  # installed_e2e NAME [env assignments...]: the @installed tests against ZIVO_EXE
  local name=$1
  shift
  (cd page && env "$@" ZIVO_E2E_SUBSET=installed ZIVO_E2E_VERSION="$version" \
    ZIVO_E2E_JSON="test-results/$name.json" npx playwright test)
}

wait_for() {  # wait_for SECONDS COMMAND...: until the command succeeds
  local until=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$until" ] || return 1
    sleep 0.5
  done
}

# --- Debian package ---------------------------------------------------------------------------------
only_layout_files() {  # nothing outside the install layout
  local stray
  stray=$(cd "$1" && find . ! -type d | sed 's|^\./||' | grep -vE \
    '^usr/(bin/zivo|lib/zivo/.+|share/applications/zivo\.desktop|share/icons/hicolor/[^/]+/apps/zivo\.(png|svg)|share/doc/zivo/(copyright|changelog\.gz)|share/man/man1/zivo\.1\.gz)$')
  [ -z "$stray" ] || { echo "outside the install layout:"; echo "$stray"; return 1; }
  [ -f "$1/usr/lib/zivo/page/index.html" ] && [ -x "$1/usr/lib/zivo/zivo" ] && [ -L "$1/usr/bin/zivo" ]
}

test_deb() {
  local deb root="$work/deb-root"
  echo "== deb" >>"$log_dir/packages.log"
  deb=$(scripts/package.sh deb 2>>"$log_dir/packages.log")
  check "the .deb is made" test -f "$deb" || return
  echo "size: $(basename "$deb") $(stat -c %s "$deb") bytes"
  check "lintian reports no errors" lintian --allow-root --fail-on error "$deb"
  check "Depends comes from the shared libraries" bash -c "dpkg-deb -f '$deb' Depends | grep -q 'libwebkit2gtk-4.1-0'"
  check "dpkg-deb -x unpacks it" dpkg-deb -x "$deb" "$root" || return
  check "it holds the install layout and nothing else" only_layout_files "$root"
  check "the unpacked program serves its page and registers itself to start" \
    installed_e2e installed-deb ZIVO_EXE="$root/usr/bin/zivo"
}

# --- Windows setup under Wine ------------------------------------------------------------------------
wine_prefix="${ZIVO_WINEPREFIX:-$repo/build/wineprefix}"
local_app_data="$wine_prefix/drive_c/users/$(id -un)/AppData/Local"
install_dir="$local_app_data/Programs/Zivo"
shortcut="$wine_prefix/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Zivo.lnk"
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zivo'

reg_value() {  # reg_value KEY NAME: the value's data, or nothing
  scripts/wine-run.sh reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -nE "s/^ +$2 +REG_[A-Z_]+ +(.*)$/\1/p"
}

installed() {
  [ -f "$install_dir/zivo.exe" ] && [ -f "$install_dir/page/index.html" ] && [ -f "$install_dir/uninstall.exe" ] \
    && [ -f "$install_dir/licenses/sqlite.txt" ] && [ -f "$shortcut" ] \
    && [ "$(reg_value "$uninstall_key" QuietUninstallString)" = "\"C:\\users\\$(id -un)\\AppData\\Local\\Programs\\Zivo\\uninstall.exe\" /S" ]
}

run_value_is_installed_path() {
  local value
  value=$(reg_value "$run_key" Zivo)
  echo "Run value: $value"
  [ "$value" = "\"C:\\users\\$(id -un)\\AppData\\Local\\Programs\\Zivo\\zivo.exe\"" ]
}

zivo_ready() { grep -q '^Zivo browser host: ' "$work/running.log"; }
zivo_ended() { ! kill -0 "$background_pid" 2>/dev/null; }
uninstalled() {
  [ ! -e "$install_dir" ] && [ ! -e "$shortcut" ] && [ -z "$(reg_value "$uninstall_key" DisplayName)" ]
}
uninstall_kept_data_only() {
  [ -z "$(reg_value "$run_key" Zivo)" ] || { echo "the Run value is still there"; return 1; }
  [ -f "$local_app_data/Zivo/kept.txt" ] || { echo "the data folder went"; return 1; }
}

test_windows() {
  local setup
  echo "== windows" >>"$log_dir/packages.log"
  setup=$(scripts/package.sh windows 2>>"$log_dir/packages.log")
  check "the setup program is made" test -f "$setup" || return
  echo "size: $(basename "$setup") $(stat -c %s "$setup") bytes"
  check "the Wine prefix is ready" scripts/wine-run.sh --prepare || return
  # A run that stopped half-way may have left an install or a Run value behind.
  scripts/wine-run.sh reg delete "$run_key" /v Zivo /f >/dev/null 2>&1
  scripts/wine-run.sh reg delete "$uninstall_key" /f >/dev/null 2>&1
  rm -rf "$install_dir" "$shortcut"

  check "the setup installs silently (/S)" timeout 120 scripts/wine-run.sh "$setup" /S || return
  check "program, page, licences, shortcut and uninstall key are in place" installed || return
  check "the installed zivo.exe serves its page and answers get_app_version" \
    installed_e2e installed-wine ZIVO_EXE="$install_dir/zivo.exe" ZIVO_WRAPPER="$repo/scripts/wine-run.sh" \
    ZIVO_E2E_DATA_ROOT="$local_app_data"
  check "launch at start-up points the Run value at the installed program" run_value_is_installed_path

  # Uninstall with the program running and the user's data in place.
  mkdir -p "$local_app_data/Zivo"
  echo kept >"$local_app_data/Zivo/kept.txt"
  scripts/wine-run.sh "$install_dir/zivo.exe" --host=browser --port 0 >"$work/running.log" 2>&1 &
  background_pid=$!
  check "the installed program runs before the uninstall" wait_for 60 zivo_ready
  # The uninstaller copies itself to the temporary folder and returns at once: wait for its work.
  scripts/wine-run.sh "$install_dir/uninstall.exe" /S >>"$log_dir/packages.log" 2>&1
  check "the uninstaller stops the running program" wait_for 60 zivo_ended
  background_pid=""
  check "the uninstaller removes the program, shortcut and uninstall key" wait_for 60 uninstalled
  check "the uninstaller removes the Run value and keeps the data folder" uninstall_kept_data_only
  rm -f "$local_app_data/Zivo/kept.txt"
}

[ $# -gt 0 ] || set -- deb windows
: >"$log_dir/packages.log"
for what in "$@"; do
  case "$what" in
    deb) test_deb ;;
    windows) test_windows ;;
    *) echo "usage: scripts/test-packages.sh [deb] [windows]" >&2; exit 2 ;;
  esac
done
echo "packages: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
