#!/usr/bin/env python3
"""Runs the shared golden cases against a zarvo executable.

usage: run_golden.py ZARVO [CASE ...]

The golden cases stand outside the repository, in ../shared/golden beside it
(or where ZARVO_GOLDEN points). Where they are missing, the test is skipped
with one line saying why: exit status 77, which ctest reports as a skip. The
cases are copied to a writable temporary folder (they may be stored
read-only) and checked there by their own check.py, which also restores the
empty output folders a stored tree cannot keep.
"""
import os
import shutil
import stat
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN = os.environ.get("ZARVO_GOLDEN", os.path.join(HERE, "..", "..", "..", "shared", "golden"))
SKIPPED = 77


def make_writable(root):
    for dirpath, dirnames, filenames in os.walk(root):
        for n in dirnames + filenames:
            p = os.path.join(dirpath, n)
            os.chmod(p, os.stat(p).st_mode | stat.S_IWUSR)
    os.chmod(root, os.stat(root).st_mode | stat.S_IWUSR)


def golden_available():
    return os.path.isfile(os.path.join(GOLDEN, "check.py"))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    if not golden_available():
        print("SKIPPED: the shared golden cases are not at %s (they live beside the repository,"
              " in ../shared/golden; CI has them)" % os.path.normpath(GOLDEN))
        sys.exit(SKIPPED)
    zarvo = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as tmp:
        copy = os.path.join(tmp, "golden")
        shutil.copytree(GOLDEN, copy)
        make_writable(copy)
        r = subprocess.run([sys.executable, os.path.join(copy, "check.py"), zarvo] + sys.argv[2:])
    sys.exit(r.returncode)


if __name__ == "__main__":
    main()
