#!/bin/sh
# Builds zarvo and runs it on the example project that ships in example/.
# The project is copied to out/example first, so the repository stays clean;
# the answers given to the dialogue are those in example/answers.txt. The
# run's data coverage report goes to out/report.
set -eu
cd "$(dirname "$0")/.."
. scripts/deps.sh
need "the build tools, SQLite, libcurl and the report's plotting library" cmake g++ make \
  libsqlite3-dev libcurl4-openssl-dev libjs-dygraphs

echo "Building zarvo in build/release (the first build takes a few minutes; later ones only"
echo "rebuild what changed)"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZARVO_TESTS=OFF >/dev/null
# The build's own progress lines show, so that a long first build is seen
# to move.
cmake --build build/release -j "$(nproc)"
echo

# The report of an earlier run goes too: one written before reports listed
# their files (zarvo-report.txt) would be refused as a folder of the user's.
rm -rf out/example out/report
mkdir -p out
cp -r example out/example
cd out/example/proj/resrl/WSC_data
echo "Running zarvo in out/example/proj/resrl/WSC_data with the answers of example/answers.txt"
echo
status=0
../../../../../build/release/src/zarvo --report ../../../../report < ../../../answers.txt || status=$?
echo
echo "zarvo ended with status $status. What it wrote:"
cd ../..
find resrl level -name '*.tb0' -o -name '*.pt2' | sort | sed 's/^/  out\/example\/proj\//'
echo "  out/example/proj/resrl/WSC_data/Zarvo_info.txt (the run log)"
echo "  out/report/coverage.csv and out/report/index.html (the data coverage; open the page in a browser)"
exit "$status"
