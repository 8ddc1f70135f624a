#!/bin/sh
# Formats the C++ sources and the report page's script with the house style
# of .clang-format (Google's, for C++ and for JavaScript).
#   scripts/format.sh          rewrites every file that differs
#   scripts/format.sh --check  changes nothing; lists the files that differ
#                              and fails when there are any
set -eu
cd "$(dirname "$0")/.."
. scripts/deps.sh
need "clang-format, for the house style of the sources" clang-format
files=$(git ls-files 'src/*' 'tests/*' 'fuzz/*' 'bench/*' | grep -E '\.(h|cc|js)$' |
  grep -v '^tests/data/')
if [ "${1:-}" = "--check" ]; then
  bad=""
  for f in $files; do
    clang-format "$f" | cmp -s - "$f" || bad="$bad $f"
  done
  if [ -n "$bad" ]; then
    echo "format: these files differ from the house style (run scripts/format.sh):" >&2
    for f in $bad; do echo "  $f" >&2; done
    exit 1
  fi
  echo "format: every source file is in the house style"
else
  # shellcheck disable=SC2086
  clang-format -i $files
fi
