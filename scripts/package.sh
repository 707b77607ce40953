#!/usr/bin/env bash
# Makes the installable packages from the builds that exist (make package builds them first):
#   deb      build/linux/package/zivo_<version>_amd64.deb (CPack over the install layout)
#   windows  build/mingw/package/Zivo-Setup-<version>.exe (makensis over the installed tree)
#   scripts/package.sh [deb] [windows]     (both when none is named); prints each file made
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$(pwd)"
version=$(sed -nE 's/^project\(zivo VERSION ([0-9.]+) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "package: no version in CMakeLists.txt" >&2; exit 1; }

deb() {
  [ -f build/linux/CMakeCache.txt ] || { echo "package: build/linux missing (make native)" >&2; exit 1; }
  rm -f build/linux/package/zivo_*.deb
  (cd build/linux && cpack -G DEB) >build/linux/package.log 2>&1 || { cat build/linux/package.log >&2; exit 1; }
  echo "$repo/build/linux/package/zivo_${version}_amd64.deb"
}

# NSIS wants every file named, and the uninstaller removes exactly those: two lists made from the
# installed tree. Paths are ours (program, page bundle, licences); anything NSIS would read as a
# variable or a quote is refused rather than escaped.
write_lists() {  # write_lists STAGE INSTALL_LIST UNINSTALL_LIST
  local stage=$1 install_list=$2 uninstall_list=$3 file dir last_dir=""
  : >"$install_list"
  : >"$uninstall_list"
  while IFS= read -r file; do
    case "$file" in *[!A-Za-z0-9._/-]*) echo "package: unexpected file name $file" >&2; exit 1 ;; esac
    dir=$(dirname "$file")
    if [ "$dir" != "$last_dir" ]; then
      if [ "$dir" = . ]; then echo 'SetOutPath "$INSTDIR"'; else echo "SetOutPath \"\$INSTDIR\\${dir//\//\\}\""; fi
      last_dir=$dir
    fi >>"$install_list"
    echo "File \"$stage/$file\"" >>"$install_list"
    echo "Delete \"\$INSTDIR\\${file//\//\\}\"" >>"$uninstall_list"
  done < <(cd "$stage" && find . -type f -printf '%P\n' | sort)
  # Folders deepest first, each removed only when empty.
  while IFS= read -r dir; do
    echo "RMDir \"\$INSTDIR\\${dir//\//\\}\"" >>"$uninstall_list"
  done < <(cd "$stage" && find . -mindepth 1 -type d -printf '%P\n' | sort -r)
}

windows() {
  [ -f build/mingw/zivo.exe ] || { echo "package: build/mingw/zivo.exe missing (make native-mingw)" >&2; exit 1; }
  local work="$repo/build/mingw/installer" out="$repo/build/mingw/package/Zivo-Setup-${version}.exe"
  rm -rf "$work"
  mkdir -p "$work" "$(dirname "$out")"
  cmake --install build/mingw --prefix "$work/stage" --strip >"$work/install.log" 2>&1 \
    || { cat "$work/install.log" >&2; exit 1; }
  write_lists "$work/stage" "$work/install-files.nsh" "$work/uninstall-files.nsh"
  makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DICON="$repo/build/mingw/icons/zivo.ico" \
    -DINSTALL_LIST="$work/install-files.nsh" -DUNINSTALL_LIST="$work/uninstall-files.nsh" \
    -DOUTFILE="$out" packaging/windows/zivo.nsi >"$work/makensis.log" 2>&1 \
    || { cat "$work/makensis.log" >&2; exit 1; }
  echo "$out"
}

[ $# -gt 0 ] || set -- deb windows
for what in "$@"; do
  case "$what" in
    deb) deb ;;
    windows) windows ;;
    *) echo "usage: scripts/package.sh [deb] [windows]" >&2; exit 2 ;;
  esac
done
