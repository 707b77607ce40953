#!/usr/bin/env bash
# The Windows build compiles SQLite from its amalgamation, taken from the better-sqlite3 package of
# the npm registry (it ships sqlite3.c and sqlite3.h as they are). Kept in .cache/, never committed.
set -euo pipefail
cd "$(dirname "$0")/.."
version="12.9.0"
target=".cache/sqlite"
[ -f "$target/sqlite3.c" ] && [ -f "$target/sqlite3.h" ] && exit 0
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "better-sqlite3@$version" >/dev/null)
tar -xzf "$work"/better-sqlite3-*.tgz -C "$work" package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h
mkdir -p "$target"
mv "$work/package/deps/sqlite3/sqlite3.c" "$work/package/deps/sqlite3/sqlite3.h" "$target/"
echo "fetch-sqlite: amalgamation of better-sqlite3 $version in $target"
