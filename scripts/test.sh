#!/bin/sh
# Builds zarvo with warnings as errors and runs every test: unit tests,
# end-to-end tests of the real binary, and the shared golden cases; then
# builds zarvo.exe and runs the golden and end-to-end cases against it under
# Wine (skipped, with a notice, where Wine cannot be installed).
set -eu
cd "$(dirname "$0")/.."
. scripts/deps.sh
need cmake g++ make libsqlite3-dev libgtest-dev python3

cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Release -DZARVO_WERROR=ON >/dev/null
cmake --build build/test -j "$(nproc)"
ctest --test-dir build/test --output-on-failure -j "$(nproc)"

need g++-mingw-w64-x86-64-posix wine64 || true
if [ ! -x /usr/lib/wine/wine64 ] || ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  echo "SKIPPED: the Windows build under Wine (wine64 or the MinGW-w64 compiler is not installed)"
  exit 0
fi
./scripts/build-windows.sh -DZARVO_WERROR=ON
./scripts/test-windows.sh build/windows/src/zarvo.exe build/test/src/zarvo \
  build/test/tests/zarvo_e2e_tests
