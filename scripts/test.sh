#!/bin/sh
# Builds zarvo and runs every test:
#   1. the layers of src/ (scripts/check_layers.py: no include runs upward)
#      and its threads (scripts/check_threads.py: each in doc/design.md's
#      table),
#      then a release build with warnings as errors: unit tests, end-to-end
#      tests of the real binary, and the shared golden cases;
#   2. the sources in the house style of .clang-format (scripts/format.sh),
#      and what an installation gives (scripts/check-install.sh: cmake
#      --install into a fresh prefix, the manual pages, the .deb installed,
#      run and purged), the walk-throughs of the README and the manual
#      followed word for word (scripts/check-readme.sh), and zarvo built
#      without the report (ZARVO_REPORT off): the golden cases, --report
#      refused;
#   3. zarvo.exe, zarvo-hydat.exe and zarvo-realtime.exe, with the golden and
#      end-to-end cases run against them under Wine (skipped, with a notice,
#      where Wine cannot be installed);
#   4. the whole suite built with AddressSanitizer and
#      UndefinedBehaviorSanitizer (any finding stops the program and fails its
#      test);
#   5. every fuzz target of fuzz/ (clang, libFuzzer) for a fixed number of
#      inputs from a fixed seed, so that the run is the same every time.
# `scripts/test.sh --quick` does the first only.
set -eu
cd "$(dirname "$0")/.."
. scripts/deps.sh
quick=no
[ "${1:-}" = "--quick" ] && quick=yes
need "the build tools, SQLite, libcurl, GoogleTest and the report's plotting library" cmake g++ \
  make libsqlite3-dev libcurl4-openssl-dev libgtest-dev python3 libjs-dygraphs
# The coverage report is checked in a real browser; without it that test is
# reported as skipped.
need "Chromium, for the coverage report's browser test" chromium || true
# The page's script is checked by ESLint; without it that test is skipped.
need "ESLint, for the coverage report page's script" eslint || true
jobs=$(nproc)
[ "$jobs" -gt 2 ] && jobs=2

echo "== the layers of src/"
python3 scripts/check_layers.py
echo "== the threads of src/"
python3 scripts/check_threads.py

echo "== release build, all tests"
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Release -DZARVO_WERROR=ON >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs"
# ctest names a skipped test but not why; the test's own line says it.
grep -h '^SKIPPED: ' build/test/Testing/Temporary/LastTest.log || true
[ "$quick" = yes ] && exit 0

echo "== the house style of the sources (clang-format)"
./scripts/format.sh --check

echo "== installed: cmake --install, the manual pages, the Debian package"
./scripts/check-install.sh build/test
echo "== the walk-throughs of the README and the manual, word for word"
./scripts/check-readme.sh build/test

echo "== zarvo built without the report (ZARVO_REPORT off, no plotting library)"
cmake -S . -B build/no-report -DCMAKE_BUILD_TYPE=Release -DZARVO_WERROR=ON -DZARVO_REPORT=OFF \
  -DZARVO_TESTS=OFF >/dev/null
cmake --build build/no-report -j "$jobs" --target zarvo
python3 tests/golden/run_golden.py build/no-report/src/zarvo || [ $? = 77 ]
status=0
refused=$(cd build/no-report && ./src/zarvo --report never 2>&1 >/dev/null) || status=$?
case "$status $refused" in
  "2 zarvo: --report: this zarvo was built without the coverage report"*) ;;
  *) echo "zarvo without the report: --report gave status $status: $refused"; exit 1 ;;
esac
[ ! -e build/no-report/never ]

echo "== Windows build under Wine"
need "the MinGW-w64 cross compiler and Wine" g++-mingw-w64-x86-64-posix \
  gcc-mingw-w64-x86-64-posix wine64 || true
if [ ! -x /usr/lib/wine/wine64 ] || ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  echo "SKIPPED: the Windows build under Wine (wine64 or the MinGW-w64 compiler is not installed)"
else
  ./scripts/build-windows.sh -DZARVO_WERROR=ON
  ./scripts/check-windows-zip.sh build/windows
  ./scripts/test-windows.sh build/windows/src/zarvo.exe build/test/src/zarvo \
    build/test/tests/zarvo_e2e_tests build/windows/src/hydat/zarvo-hydat.exe \
    build/test/src/hydat/zarvo-hydat build/windows/src/realtime/zarvo-realtime.exe
fi

echo "== AddressSanitizer and UndefinedBehaviorSanitizer build, all tests"
# Not with warnings as errors: the release build above holds the code to
# them, and GCC's sanitizers bring false warnings from the standard library.
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARVO_WERROR=OFF \
  -DZARVO_SANITIZE=ON >/dev/null
cmake --build build/asan -j "$jobs"
# A finding ends the program with status 86, which no run uses, so that no
# test can take it for a stop (1) or an error (2).
ASAN_OPTIONS=exitcode=86:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1 \
UBSAN_OPTIONS=exitcode=86:print_stacktrace=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs"

echo "== fuzz targets, a fixed number of inputs each"
./scripts/fuzz.sh --runs 3000
