#!/usr/bin/env bash
# Installs whatever this machine lacks to build, run and test Zivo, then the page's packages and
# the SQLite amalgamation of the Windows build. Safe to run again: it only does what is missing.
#   scripts/bootstrap.sh [run|test]
set -euo pipefail
cd "$(dirname "$0")/.."
what="${1:-test}"

packages=(
  build-essential cmake pkg-config clang nlohmann-json3-dev libsqlite3-dev googletest libgtest-dev
  libbenchmark-dev ca-certificates
)
# The icons, drawn once as SVG and converted at build time: PNG sizes and the Windows .ico.
packages+=(librsvg2-bin icoutils)
# Toast payloads (XML) and the desktop notification monitor (GDBus).
packages+=(libpugixml-dev libglib2.0-dev)
# The X11 overlay (pointer, keys, input shapes, monitors, peek pills).
packages+=(libx11-dev libx11-xcb-dev libxext-dev libxfixes-dev libxrandr-dev)
# Media sessions: MPRIS over GDBus; album art from the web through libcurl.
packages+=(libglib2.0-dev libcurl4-openssl-dev)
# Outgoing HTTP (weather, calendar feeds, updates) and SHA-256 digests.
packages+=(libcurl4-openssl-dev libssl-dev)
# Internationalised host names in web addresses (UTS #46).
packages+=(libidn2-dev)
# The desktop host: GTK 3 windows, WebKitGTK 4.1 views, the tray icon, software GL for the views.
packages+=(libgtk-3-dev libwebkit2gtk-4.1-dev libayatana-appindicator3-dev libgl1-mesa-dri)
# Volume, microphone, output devices and the loopback capture of the live bars.
packages+=(libpulse-dev)
# Picture headers of the shelf's thumbnails (stb_image, header only).
packages+=(libstb-dev)
# Node.js may come from elsewhere than Debian's packages (whose npm conflicts with other builds).
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)
if [ "$what" = test ]; then
  packages+=(chromium mingw-w64 wine wine64 xvfb xauth)
  packages+=(xdotool)  # drives the X11 overlay tests
  packages+=(openbox)  # the window manager of the window list tests
  packages+=(xclip)  # the other side of the clipboard tests
  # The desktop session of the desktop host tests: compositor, window and screen readers, session bus.
  packages+=(xcompmgr x11-utils imagemagick dbus-x11)
  # The private buses and sound server of scripts/test-peers.sh.
  packages+=(dbus pulseaudio pulseaudio-utils)
  # MPRIS players for the media tests: mpv with its MPRIS plugin, tagged tracks made with sox, and
  # GObject introspection for a test's own odd player.
  packages+=(mpv mpv-mpris sox libsox-fmt-all python3-gi)
  # The web services' loopback stand-ins (scripts/fake-services.sh) and the download benchmark.
  packages+=(python3 openssl curl)
  # NetworkManager, BlueZ, UPower and logind stand-ins on the private system bus.
  packages+=(python3-dbusmock)
  # The notification daemon on the test session bus, and a client that sends to it.
  packages+=(libnotify-bin)
  # The packages (make package) and their checks: lintian for the .deb, makensis for the setup.
  packages+=(lintian nsis)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "bootstrap: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 update -q
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
fi

# The page's packages, exactly as locked.
if [ ! -d page/node_modules ] || [ page/package-lock.json -nt page/node_modules/.package-lock.json ]; then
  (cd page && npm ci --no-audit --no-fund)
fi

if [ "$what" = test ]; then
  scripts/fetch-sqlite.sh
  scripts/fetch-pugixml.sh
fi
