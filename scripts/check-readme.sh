#!/bin/sh
# Follows the walk-throughs of the README and the manual word for word:
# installs a build (BUILD, default build/test) into ~/.local of a fresh home
# folder, then runs every ```sh block of the README's "Your own project in
# five minutes" in order, in one shell started at the root of the
# repository, with that home folder; then those of doc/manual.md's "A
# complete current year" the same way, in the project the first one made.
# Checks that the yearly files, the run log and the report are written, that
# the first section's ```text block (what the run says) is what it said, and
# that the second's ```csv block begins the file it shows.
#
# usage: scripts/check-readme.sh [BUILD]
set -eu
cd "$(dirname "$0")/.."
build=${1:-build/test}
home=$(mktemp -d "${TMPDIR:-/tmp}/zarvo-readme-XXXXXX")
trap 'rm -rf "$home"' EXIT
fail() {
  echo "readme: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$home/.local" >/dev/null
python3 - README.md doc/manual.md "$home/walk.sh" "$home/said.txt" "$home/year.sh" \
  "$home/year.csv" <<'PY'
import re, sys
readme = open(sys.argv[1], encoding="utf-8").read()
manual = open(sys.argv[2], encoding="utf-8").read()
out = sys.argv[3:]
def section(text, name, title):
    # A section runs to the next heading of its level, or to the end.
    m = re.search(r"^## " + re.escape(title) + r"\n(.*?)(?=^## |\Z)", text, re.S | re.M)
    if not m:
        sys.exit("readme: %s has no section '%s'" % (name, title))
    return m.group(1)
first = section(readme, "README.md", "Your own project in five minutes")
blocks = re.findall(r"^```sh\n(.*?)^```$", first, re.S | re.M)
said = re.findall(r"^```text\n(.*?)^```$", first, re.S | re.M)
if len(blocks) < 4:
    sys.exit("readme: the walk-through has %d sh blocks" % len(blocks))
with open(out[0], "w") as f:
    f.write("set -eu\n" + "".join(blocks))
with open(out[1], "w") as f:
    f.write("".join(said))
year = section(manual, "doc/manual.md", "A complete current year: HYDAT, then the days since")
blocks = re.findall(r"^```sh\n(.*?)^```$", year, re.S | re.M)
shown = re.findall(r"^```csv\n(.*?)^```$", year, re.S | re.M)
if len(blocks) < 2 or len(shown) != 1:
    sys.exit("readme: the current year's walk-through has %d sh blocks and %d csv blocks"
             % (len(blocks), len(shown)))
with open(out[2], "w") as f:
    f.write("set -eu\n" + "".join(blocks))
with open(out[3], "w") as f:
    f.write(shown[0])
PY
# The installed programs come first on the PATH, as they do for a user whose
# ~/.local/bin is on it; standard input is empty, as in CI.
HOME="$home" PATH="$home/.local/bin:$PATH" sh "$home/walk.sh" </dev/null >"$home/out.txt" \
  2>"$home/err.txt" || fail "the walk-through failed: $(tail -5 "$home/err.txt")"
for f in basin/resrl/19950101_rel.tb0 basin/resrl/20000101_rel.tb0 \
  basin/level/20000101_ill.pt2 basin/resrl/WSC_data/Zarvo_info.txt \
  basin/resrl/WSC_data/05AA008_Daily_Flow_ts.csv basin/report/index.html \
  basin/report/coverage.csv; do
  [ -s "$home/$f" ] || fail "the walk-through did not write ~/$f"
done
# Zarvo ends its lines with CR LF, as the records of its files.
tr -d '\r' <"$home/err.txt" >"$home/err-lines.txt"
while IFS= read -r line; do
  grep -qxF "$line" "$home/err-lines.txt" || fail "the walk-through's run did not say: $line"
done <"$home/said.txt"
grep -q "Every lake has at least 95% of its days with a value in 1995-2000 (6 years)" \
  "$home/out.txt" || fail "the walk-through's run did not give the years to pick"

HOME="$home" PATH="$home/.local/bin:$PATH" sh "$home/year.sh" </dev/null >"$home/out2.txt" \
  2>"$home/err2.txt" || fail "the current year's walk-through failed: $(tail -5 "$home/err2.txt")"
flows="$home/basin/resrl/WSC_data/Flow_05AA008.csv"
[ -s "$home/basin/resrl/20210101_rel.tb0" ] || fail "the current year's walk-through wrote no tb0"
tr -d '\r' <"$flows" | head -n "$(wc -l <"$home/year.csv")" | cmp -s - "$home/year.csv" ||
  fail "Flow_05AA008.csv does not begin as the manual shows: $(head -3 "$flows")"
# Day 1 of 2021, lake 1 (05AA008): the row after the header's end.
day1=$(sed -n '/^:endHeader/{n;p;q}' "$home/basin/resrl/20210101_rel.tb0" | awk '{print $1}')
[ "$day1" = 1.380 ] || fail "20210101_rel.tb0 holds $day1 on 1 January, not 05AA008's provisional 1.380"
echo "readme: the walk-throughs of the README and the manual work as written (yearly files," \
  "run log, report; the current year from HYDAT and the provisional days)"
