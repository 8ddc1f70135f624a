#!/bin/sh
# Checks the zip of the Windows build (scripts/build-windows.sh makes it in
# BUILD, default build/windows): the three programs, the manual pages as text,
# the documents and the example project, in one folder named after the
# version.
#
# usage: scripts/check-windows-zip.sh [BUILD]
set -eu
cd "$(dirname "$0")/.."
build=${1:-build/windows}
version=$(sed -n 's/^project(zarvo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
zip="$build/zarvo-$version-win64.zip"
[ -f "$zip" ] || { echo "windows zip: $zip is missing" >&2; exit 1; }
python3 - "$zip" "zarvo-$version-win64" <<'PY'
import sys, zipfile
path, top = sys.argv[1], sys.argv[2]
names = set(zipfile.ZipFile(path).namelist())
want = ["zarvo.exe", "zarvo-hydat.exe", "zarvo-realtime.exe", "doc/zarvo.txt",
        "doc/zarvo-hydat.txt", "doc/zarvo-realtime.txt",
        "doc/manual.md", "doc/coverage_report.png", "doc/README.md", "doc/formats.md",
        "doc/design.md", "doc/develop.md", "example/answers.txt",
        "example/proj/resrl/WSC_data/lake_rules.csv"]
missing = [w for w in want if top + "/" + w not in names]
if missing:
    sys.exit("windows zip: %s lacks %s" % (path, ", ".join(missing)))
page = zipfile.ZipFile(path).read(top + "/doc/zarvo.txt").decode("ascii")
if "PIPED ANSWERS" not in page or "\b" in page:
    sys.exit("windows zip: doc/zarvo.txt is not the manual page as plain text")
print("windows zip: %s holds the three programs, the manual pages as text, the documents and the"
      " example (%d files)" % (path, len(names)))
PY
