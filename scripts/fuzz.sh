#!/bin/sh
# Builds the libFuzzer targets of fuzz/ with Debian's clang (AddressSanitizer
# and UndefinedBehaviorSanitizer) and runs them one after the other on seeds
# made from the example project and the real survey exports.
#
#   scripts/fuzz.sh SECONDS [TARGET...]    each target for SECONDS; the inputs
#                                          it finds are kept in
#                                          build/fuzz/corpus/TARGET for the
#                                          next run
#   scripts/fuzz.sh --runs N [TARGET...]   each target N inputs with a fixed
#                                          seed and a fresh corpus (CI: the
#                                          same inputs every time)
#
# Targets: free_form station_line station_file rules_table sub_basin
# whole_run realtime (all when none is named). A finding (crash, sanitizer report,
# failed check, time-out) is saved in build/fuzz/findings/ and makes the
# script fail; the log of each target is in build/fuzz/logs/.
set -eu
cd "$(dirname "$0")/.."
. scripts/deps.sh
need "clang, its fuzzing runtime and the report's plotting library" cmake make clang-14 \
  libclang-rt-14-dev python3 libjs-dygraphs

mode=time
if [ "${1:-}" = "--runs" ]; then
  mode=runs
  shift
fi
[ $# -ge 1 ] || { echo "usage: $0 SECONDS | --runs N [TARGET...]" >&2; exit 2; }
amount=$1
shift
targets=${*:-free_form station_line station_file rules_table sub_basin whole_run realtime}

build=$(pwd)/build/fuzz
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
  -DZARVO_FUZZ=ON -DZARVO_TESTS=OFF -DZARVO_WERROR=ON >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" -j 2 --target $(printf 'fuzz_%s ' $targets) >/dev/null

realdata=tests/data/wsc
rm -rf "$build/seeds"
python3 fuzz/make_seeds.py "$build/seeds" "$realdata"
mkdir -p "$build/findings" "$build/logs" "$build/corpus"

# The targets run in a folder tree of their own, in memory when the machine
# has /dev/shm (the whole run writes files at every input); it goes with this
# script, whatever way a target ends.
tmp=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && tmp=/dev/shm
work=$(mktemp -d "$tmp/zarvo-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

max_len() {
  case $1 in
    station_line) echo 600 ;;
    sub_basin) echo 2048 ;;
    *) echo 8192 ;;
  esac
}

failed=""
for t in $targets; do
  if [ "$mode" = runs ]; then
    corpus="$work/corpus-$t"
    limit="-runs=$amount -seed=1"
  else
    corpus="$build/corpus/$t"
    limit="-max_total_time=$amount"
  fi
  mkdir -p "$corpus" "$work/tmp-$t"
  log="$build/logs/$t.log"
  status=0
  # shellcheck disable=SC2086
  TMPDIR="$work/tmp-$t" "$build/fuzz/fuzz_$t" $limit -max_len="$(max_len "$t")" \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$t-" "$corpus" "$build/seeds/$t" \
    >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  units=$(find "$corpus" -type f | wc -l)
  if [ "$status" = 0 ]; then
    echo "fuzz $t: ${runs:-?} inputs, no finding ($units inputs in its corpus)"
  else
    echo "fuzz $t: FINDING after ${runs:-?} inputs (status $status); see $log"
    grep -E 'ERROR|SUMMARY|==ABORT|deadly signal|Test unit written' "$log" | head -5 || true
    failed="$failed $t"
  fi
done
[ -z "$failed" ] || { echo "fuzz findings in:$failed" >&2; exit 1; }
