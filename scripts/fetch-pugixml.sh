#!/usr/bin/env bash
# The Windows build compiles pugixml from its source: Debian ships only the headers and the Linux
# library, so the source package of the installed version is taken through apt (checked against
# the archive's signed index) into .cache/pugixml, never committed. The package sources are this
# machine's own, turned into source entries in a private list folder; the system's apt set-up is
# left as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
target=".cache/pugixml"
[ -f "$target/pugixml.cpp" ] && [ -f "$target/pugixml.hpp" ] && [ -f "$target/pugiconfig.hpp" ] && exit 0

version=$(dpkg-query -W -f='${Version}' libpugixml-dev 2>/dev/null || true)
[ -n "$version" ] || { echo "fetch-pugixml: install libpugixml-dev first (scripts/bootstrap.sh)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/parts" "$work/lists/partial"
: >"$work/sources.list"
if [ -f /etc/apt/sources.list ]; then
  sed -nE 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' /etc/apt/sources.list >>"$work/sources.list"
fi
for file in /etc/apt/sources.list.d/*.sources; do
  [ -f "$file" ] || continue
  sed -E 's/^Types:.*/Types: deb-src/' "$file" >"$work/parts/$(basename "$file")"
done
for file in /etc/apt/sources.list.d/*.list; do
  [ -f "$file" ] || continue
  sed -nE 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' "$file" >>"$work/sources.list"
done

apt_private=(-o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts="$work/parts"
  -o Dir::State::Lists="$work/lists" -o APT::Sandbox::User=root -o DPkg::Lock::Timeout=600)
apt-get -q "${apt_private[@]}" update >"$work/update.log" 2>&1 || { cat "$work/update.log" >&2; exit 1; }
(cd "$work" && apt-get -q "${apt_private[@]}" --download-only source "pugixml=$version") >"$work/source.log" 2>&1 \
  || { cat "$work/source.log" >&2; exit 1; }

upstream="${version%%-*}"
tar -xzf "$work/pugixml_${upstream}.orig.tar.gz" -C "$work"
mkdir -p "$target"
cp "$work/pugixml-$upstream/src/pugixml.cpp" "$work/pugixml-$upstream/src/pugixml.hpp" \
  "$work/pugixml-$upstream/src/pugiconfig.hpp" "$target/"
echo "fetch-pugixml: pugixml $version source in $target"
