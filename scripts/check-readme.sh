#!/bin/sh
# Follows the README's walk-through, "Your own project in five minutes", word
# for word: installs a build (BUILD, default build/test) into ~/.local of a
# fresh home folder, then runs every ```sh block of that section in order, in
# one shell started at the root of the repository, with that home folder.
# Checks that the yearly files, the run log and the report are written, and
# that the section's ```text block (what the run says) is what it said.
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
python3 - README.md "$home/walk.sh" "$home/said.txt" <<'PY'
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
m = re.search(r"^## Your own project in five minutes\n(.*?)^## ", text, re.S | re.M)
if not m:
    sys.exit("readme: no section 'Your own project in five minutes'")
section = m.group(1)
blocks = re.findall(r"^```sh\n(.*?)^```$", section, re.S | re.M)
said = re.findall(r"^```text\n(.*?)^```$", section, re.S | re.M)
if len(blocks) < 4:
    sys.exit("readme: the walk-through has %d sh blocks" % len(blocks))
with open(sys.argv[2], "w") as f:
    f.write("set -eu\n" + "".join(blocks))
with open(sys.argv[3], "w") as f:
    f.write("".join(said))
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
echo "readme: the walk-through works as written (yearly files, run log, report)"
