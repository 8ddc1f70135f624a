#!/usr/bin/env python3
"""Runs the shared golden cases against a zarvo executable.

usage: run_golden.py ZARVO [CASE ...]

The golden case folders were stored without their empty folders: a project's
output folders (level, resrl_natural, ...) that exist, empty, before a run are
missing from input/proj, although the expected tree after the run holds files
in them. Zarvo never creates folders (a missing one is a reported failure), so
every folder that holds files in expected/proj existed before the run. This
script copies the cases, restores those folders in each input tree, and runs
the cases' own check.py on the copy.
"""
import os
import shutil
import stat
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN = os.environ.get("ZARVO_GOLDEN", os.path.join(HERE, "..", "..", "..", "shared", "golden"))


def make_writable(root):
    for dirpath, dirnames, filenames in os.walk(root):
        for n in dirnames + filenames:
            p = os.path.join(dirpath, n)
            os.chmod(p, os.stat(p).st_mode | stat.S_IWUSR)
    os.chmod(root, os.stat(root).st_mode | stat.S_IWUSR)


def restore_folders(case_dir):
    expected = os.path.join(case_dir, "expected", "proj")
    given = os.path.join(case_dir, "input", "proj")
    for dirpath, _, filenames in os.walk(expected):
        if not filenames:
            continue
        rel = os.path.relpath(dirpath, expected)
        os.makedirs(os.path.join(given, rel), exist_ok=True)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    if not os.path.isdir(GOLDEN):
        sys.exit("golden cases not found at " + GOLDEN)
    zarvo = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as tmp:
        copy = os.path.join(tmp, "golden")
        shutil.copytree(GOLDEN, copy)
        make_writable(copy)
        cases = os.path.join(copy, "cases")
        for case in sorted(os.listdir(cases)):
            restore_folders(os.path.join(cases, case))
        r = subprocess.run([sys.executable, os.path.join(copy, "check.py"), zarvo] + sys.argv[2:])
    sys.exit(r.returncode)


if __name__ == "__main__":
    main()
