#!/bin/sh
# Builds zarvo.exe for 64-bit Windows with Debian's MinGW-w64 cross
# compiler: one statically linked program that needs no DLL beside it.
# Extra arguments go to CMake (scripts/test.sh adds -DZARVO_WERROR=ON).
set -eu
cd "$(dirname "$0")/.."
. scripts/deps.sh
need "the MinGW-w64 cross compiler" cmake make g++-mingw-w64-x86-64-posix

cmake -S . -B build/windows --no-warn-unused-cli -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake "$@" >/dev/null
cmake --build build/windows -j "$(nproc)" >/dev/null
echo "Built build/windows/src/zarvo.exe ($(wc -c < build/windows/src/zarvo.exe) bytes)"
