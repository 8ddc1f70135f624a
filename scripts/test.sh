#!/bin/sh
# Builds zarvo with warnings as errors and runs every test: unit tests,
# end-to-end tests of the real binary, and the shared golden cases.
set -eu
cd "$(dirname "$0")/.."
. scripts/deps.sh
need cmake g++ make libsqlite3-dev libgtest-dev python3

cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Release -DZARVO_WERROR=ON >/dev/null
cmake --build build/test -j "$(nproc)"
ctest --test-dir build/test --output-on-failure -j "$(nproc)"
