#!/bin/sh
# Builds zarvo.exe, zarvo-hydat.exe and zarvo-realtime.exe for 64-bit
# Windows with Debian's MinGW-w64 cross compiler: statically linked programs
# that need no DLL beside them (zarvo-realtime.exe downloads through the
# system's WinHTTP). zarvo-hydat.exe has SQLite compiled in, from Debian's own
# sqlite3 source package (scripts/sqlite-source.sh makes its one-file source
# in build/windows/sqlite the first time).
# Extra arguments go to CMake (scripts/test.sh adds -DZARVO_WERROR=ON).
set -eu
cd "$(dirname "$0")/.."
. scripts/deps.sh
need "the MinGW-w64 cross compiler and the report's plotting library" cmake make \
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libjs-dygraphs
need "groff, which writes the manual pages as text" groff

./scripts/sqlite-source.sh build/windows/sqlite
cmake -S . -B build/windows --no-warn-unused-cli -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DZARVO_SQLITE_SOURCE="$PWD/build/windows/sqlite" "$@" >/dev/null
cmake --build build/windows -j "$(nproc)" >/dev/null
for exe in build/windows/src/zarvo.exe build/windows/src/hydat/zarvo-hydat.exe \
  build/windows/src/realtime/zarvo-realtime.exe; do
  echo "Built $exe ($(wc -c < "$exe") bytes)"
done
# The zip a Windows user unpacks: the programs, the manual pages as text,
# the documents and the example project.
(cd build/windows && cpack -G ZIP >/dev/null)
echo "Built $(ls build/windows/zarvo-*-win64.zip)"
