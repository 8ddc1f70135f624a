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

The block that follows the line "The nevers:" lists headers that some folders
never include, though they lie below them: one rule a line, the folders, a
colon, then the headers ("lakes flows: io/console.h"). An include of one is
printed and fails the check the same way.
"""
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
DESIGN = os.path.join(ROOT, "doc", "design.md")
SRC = os.path.join(ROOT, "src")
INCLUDE = re.compile(r'^\s*#\s*include\s+"(([^"/]+)/[^"]+)"', re.M)


def design_block(text, heading):
    """The lines of the ``` block that follows `heading` in doc/design.md."""
    at = text.find(heading)
    if at < 0:
        sys.exit("check_layers: doc/design.md has no line '%s'" % heading)
    block = re.search(r"```\n(.*?)```", text[at:], re.S)
    if not block:
        sys.exit("check_layers: no ``` block after '%s'" % heading)
    return [l for l in block.group(1).splitlines() if l.strip()]


def floors(text):
    """{folder: floor number}, from the layers' block."""
    rank = {}
    for number, line in enumerate(design_block(text, "The layers, from the bottom up:")):
        for folder in line.split():
            rank[folder] = number
    return rank


def nevers(text):
    """{folder: set of headers it never includes}, from the nevers' block."""
    never = {}
    for line in design_block(text, "The nevers:"):
        folders, _, headers = line.partition(":")
        for folder in folders.split():
            never.setdefault(folder, set()).update(headers.split())
    return never


def main():
    with open(DESIGN, encoding="utf-8") as fh:
        design = fh.read()
    rank = floors(design)
    never = nevers(design)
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
            for header, used in INCLUDE.findall(text):
                if header in never.get(folder, ()):
                    problems.append("src/%s/%s includes %s, which src/%s/ never includes"
                                    % (folder, name, header, folder))
                    continue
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
        print("layers: %d include(s) against the order or the nevers of doc/design.md"
              % len(problems))
        return 1
    print("layers: every include of src/ runs downward and keeps the nevers (%d folders)"
          % len(folders))
    return 0


if __name__ == "__main__":
    sys.exit(main())
