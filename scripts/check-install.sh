#!/bin/sh
# Checks what an installation gives, from a build folder (BUILD, default
# build/test):
#   1. cmake --install into a fresh prefix: the programs, the manual pages
#      (man --warnings finds nothing to say), the documents and the example;
#      the installed zarvo run from another folder on a copy of the installed
#      example writes its yearly files;
#   2. cpack -G DEB: the package, what lintian says of it (an error fails the
#      check), installed with dpkg -i, zarvo --version and zarvo-hydat --help
#      from the system's PATH, removed with dpkg --purge, and nothing of it
#      left behind.
# Step 2 needs root (it installs into the system): as another user it is
# skipped, with a line saying so.
#
# usage: scripts/check-install.sh [BUILD]
set -eu
cd "$(dirname "$0")/.."
. scripts/deps.sh
build=${1:-build/test}
need "the manual pages and the Debian package tools" man-db groff dpkg-dev lintian
version=$(sed -n 's/^project(zarvo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
work=$(mktemp -d "${TMPDIR:-/tmp}/zarvo-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "install: $*" >&2
  exit 1
}

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/zarvo bin/zarvo-hydat bin/zarvo-realtime share/man/man1/zarvo.1.gz \
  share/man/man1/zarvo-hydat.1.gz share/man/man1/zarvo-realtime.1.gz \
  share/doc/zarvo/manual.md share/doc/zarvo/coverage_report.png share/doc/zarvo/README.md \
  share/doc/zarvo/formats.md share/doc/zarvo/design.md share/doc/zarvo/develop.md \
  share/doc/zarvo/performance.md \
  share/doc/zarvo/example/proj/resrl/WSC_data/lake_rules.csv; do
  [ -e "$prefix/$f" ] || fail "cmake --install left out $f"
done
for page in zarvo zarvo-hydat zarvo-realtime; do
  said=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$prefix/share/man/man1/$page.1.gz" \
    2>&1 >/dev/null) || fail "man -l $page.1.gz failed: $said"
  [ -z "$said" ] || fail "man --warnings on $page.1.gz: $said"
  LC_ALL=C.UTF-8 man -l "$prefix/share/man/man1/$page.1.gz" | grep -q "zarvo $version" ||
    fail "$page.1 does not show the version $version"
done
cp -r "$prefix/share/doc/zarvo/example" "$work/example"
(cd "$work" && "$prefix/bin/zarvo" -C example/proj/resrl/WSC_data --recorded --first-year 2004 \
  --last-year 2005 --table 1 </dev/null >/dev/null 2>"$work/err") ||
  fail "the installed zarvo failed on the example: $(cat "$work/err")"
for f in resrl/20040101_rel.tb0 resrl/20050101_rel.tb0 level/20050101_ill.pt2; do
  [ -s "$work/example/proj/$f" ] || fail "the installed zarvo did not write $f"
done
[ "$("$prefix/bin/zarvo" --version)" = "zarvo $version" ] || fail "zarvo --version is not $version"
[ "$("$prefix/bin/zarvo-realtime" --version)" = "zarvo-realtime $version" ] ||
  fail "zarvo-realtime --version is not $version"
echo "install: cmake --install puts zarvo, zarvo-hydat, zarvo-realtime, their manual pages, the documents and" \
  "the example under a prefix; the installed zarvo runs the example"

if [ "$(id -u)" != 0 ]; then
  echo "SKIPPED: the Debian package (dpkg -i needs root)"
  exit 0
fi
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || fail "cpack -G DEB: $(tail -5 "$work/cpack.log")"
deb=$(ls "$build"/zarvo_"$version"_*.deb)
echo "install: $(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"
# lintian: errors fail the check; what else it says is shown. It warns
# that it runs as root, which this check must (to install the package).
lintian --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 || true
sed 's/^/  lintian: /' "$work/lintian"
if grep -q '^E: ' "$work/lintian"; then fail "lintian found errors in $(basename "$deb")"; fi
if dpkg-query -W zarvo >/dev/null 2>&1; then fail "a zarvo package is installed already"; fi
dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || fail "dpkg -i: $(tail -5 "$work/dpkg.log")"
files=$(dpkg -L zarvo)
printf '%s\n' "$files" | grep -qx /usr/share/doc/zarvo/manual.md ||
  fail "the package does not hold the user's manual, /usr/share/doc/zarvo/manual.md"
[ "$(zarvo --version)" = "zarvo $version" ] || fail "the packaged zarvo --version is not $version"
zarvo-hydat --help | grep -q "^usage: zarvo-hydat" || fail "the packaged zarvo-hydat --help"
zarvo-realtime --help | grep -q "^usage: zarvo-realtime" || fail "the packaged zarvo-realtime --help"
dpkg --purge zarvo >"$work/dpkg.log" 2>&1 || fail "dpkg --purge: $(tail -5 "$work/dpkg.log")"
left=""
for f in $files; do
  [ -f "$f" ] && left="$left $f"
done
[ -z "$left" ] || fail "files left after dpkg --purge:$left"
echo "install: the package installs (zarvo --version, zarvo-hydat --help, zarvo-realtime --help)" \
  "and purges without a trace"
