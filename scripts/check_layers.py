#!/usr/bin/env python3
"""Checks that the libraries of src/ include only those below them.

usage: scripts/check_layers.py

The order of the folders is written once, in doc/design.md, as the block
that follows the line "The layers, from the bottom up:": one floor a line,
the lowest first; folders on one floor may not include each other. A file of
src/FOLDER/ may include its own folder's headers and those of the floors
below; its tests (*_test.cc) may also include the tests' support headers
(tests/support/). Every include that runs upward, sideways or to a folder the
list does not name is printed, and the check fails (exit status 1).
"""
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
DESIGN = os.path.join(ROOT, "doc", "design.md")
SRC = os.path.join(ROOT, "src")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"', re.M)


def floors():
    """{folder: floor number}, from the block in doc/design.md."""
    with open(DESIGN, encoding="utf-8") as fh:
        text = fh.read()
    at = text.find("The layers, from the bottom up:")
    if at < 0:
        sys.exit("check_layers: doc/design.md has no line 'The layers, from the bottom up:'")
    block = re.search(r"```\n(.*?)```", text[at:], re.S)
    if not block:
        sys.exit("check_layers: no ``` block after 'The layers, from the bottom up:'")
    rank = {}
    for number, line in enumerate(l for l in block.group(1).splitlines() if l.strip()):
        for folder in line.split():
            rank[folder] = number
    return rank


def main():
    rank = floors()
    problems = []
    folders = sorted(d for d in os.listdir(SRC) if os.path.isdir(os.path.join(SRC, d)))
    for folder in folders:
        if folder not in rank:
            problems.append("src/%s/: a folder the layers of doc/design.md do not name" % folder)
            continue
        for name in sorted(os.listdir(os.path.join(SRC, folder))):
            if not name.endswith((".h", ".cc")):
                continue
            with open(os.path.join(SRC, folder, name), encoding="utf-8") as fh:
                text = fh.read()
            for used in INCLUDE.findall(text):
                if used == folder:
                    continue
                if used == "support" and name.endswith("_test.cc"):
                    continue
                where = "src/%s/%s" % (folder, name)
                if used not in rank:
                    problems.append("%s includes %s/, which the layers do not name" % (where, used))
                elif rank[used] > rank[folder]:
                    problems.append("%s includes %s/, a floor above %s/" % (where, used, folder))
                elif rank[used] == rank[folder]:
                    problems.append("%s includes %s/, on the same floor as %s/" % (where, used, folder))
    for p in problems:
        print("layers: " + p)
    if problems:
        print("layers: %d include(s) against the order of doc/design.md" % len(problems))
        return 1
    print("layers: every include of src/ runs downward (%d folders)" % len(folders))
    return 0


if __name__ == "__main__":
    sys.exit(main())
