#!/bin/sh
# Makes SQLite's one-file source (sqlite3.c and sqlite3.h) from Debian's own
# sqlite3 source package, for the Windows build of zarvo-hydat: Debian ships
# SQLite for its own systems only, not for the MinGW-w64 compiler, so that
# build compiles it (see scripts/build-windows.sh).
#
# usage: scripts/sqlite-source.sh DIR
#
# - The package is fetched by `apt-get source` through an apt configuration
#   of its own in DIR/apt: the machine's Debian sources as deb-src entries,
#   with their own package lists. The machine's apt configuration and lists
#   are left as they are.
# - The version is that of the installed libsqlite3-dev, the SQLite of the
#   Linux build, when the sources still offer it; else the newest they offer.
# - sqlite3.c is made by the package's own tools (configure, then
#   `make sqlite3.c`), after Debian's patches, with the native compiler and
#   tclsh.
# Leaves DIR/sqlite3.c, DIR/sqlite3.h and DIR/VERSION (the package version);
# does nothing when they are there already. DIR is a build folder: nothing
# of it is committed.
set -eu
[ $# -eq 1 ] || { sed -n '2,18s/^# \{0,1\}//p' "$0" >&2; exit 2; }
repo=$(cd "$(dirname "$0")/.." && pwd)
. "$repo/scripts/deps.sh"
mkdir -p "$1"
dir=$(cd "$1" && pwd)
if [ -s "$dir/sqlite3.c" ] && [ -s "$dir/sqlite3.h" ] && [ -s "$dir/VERSION" ]; then
  exit 0
fi
need "the tools that make SQLite's one-file source" dpkg-dev gcc make tcl

# The private apt configuration: every Debian source of the machine, as
# deb-src.
apt=$dir/apt
rm -rf "$apt"
mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial"
: > "$apt/sources.list"
if [ -f /etc/apt/sources.list ]; then
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >> "$apt/sources.list"
fi
for f in /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >> "$apt/sources.list"
done
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && sed 's/^Types:.*$/Types: deb-src/' "$f" > "$apt/sources.list.d/$(basename "$f")"
done
set -- -o "Dir::Etc::SourceList=$apt/sources.list" \
  -o "Dir::Etc::SourceParts=$apt/sources.list.d" -o "Dir::State::Lists=$apt/lists" \
  -o "Dir::Cache=$apt/cache" -o "APT::Sandbox::User=root" -q
echo "sqlite-source: reading Debian's source package lists (apt-get update, in $apt)"
if ! log=$(apt-get "$@" update 2>&1); then
  # A source without deb-src indexes fails alone; the others still count.
  printf '%s\n' "$log" | grep -E '^(E|W):' | sed 's/^/  /' >&2 || true
fi

src=$dir/src
rm -rf "$src"
mkdir -p "$src"
version=$(dpkg-query -W -f='${source:Version}' libsqlite3-dev 2>/dev/null || true)
cd "$src"
if [ -z "$version" ] || ! apt-get "$@" source "sqlite3=$version" >"$dir/fetch.log" 2>&1; then
  if ! apt-get "$@" source sqlite3 >"$dir/fetch.log" 2>&1; then
    echo "sqlite-source: apt-get source sqlite3 failed:" >&2
    tail -n 5 "$dir/fetch.log" | sed 's/^/  /' >&2
    exit 1
  fi
fi
tree=$(find "$src" -mindepth 1 -maxdepth 1 -type d -name 'sqlite3-*' | head -n 1)
[ -n "$tree" ] || { echo "sqlite-source: no source tree in $src" >&2; exit 1; }
version=$(sed -n 's/^Version: //p' "$src"/sqlite3_*.dsc | head -n 1)
echo "sqlite-source: making sqlite3.c from Debian's sqlite3 $version"

gen=$dir/gen
rm -rf "$gen"
mkdir -p "$gen"
cd "$gen"
if ! { "$tree/configure" >configure.log 2>&1 && make sqlite3.c >make.log 2>&1; }; then
  echo "sqlite-source: making sqlite3.c failed; see $gen/configure.log and $gen/make.log" >&2
  exit 1
fi
cp sqlite3.c sqlite3.h "$dir/"
echo "$version" > "$dir/VERSION"
rm -rf "$gen" "$apt" "$src" "$dir/fetch.log"
echo "sqlite-source: $dir/sqlite3.c ($(wc -c < "$dir/sqlite3.c") bytes)"
