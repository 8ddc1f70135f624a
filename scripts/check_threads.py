#!/usr/bin/env python3
"""Checks that every thread the programs start is in doc/design.md's table.

usage: scripts/check_threads.py

A thread of src/ starts through base/threads.h, with a role that names it
(for the forced faults of the tests): start_helper_thread("ROLE", ...), a
HelperThread constructed or emplaced with "ROLE", or a Worker's
start("ROLE"). The table of the section "Threads" of doc/design.md has one
row per role, "... (`ROLE`) | `FOLDER/FILE.cc`, ...". The check fails (exit
status 1), printing each problem, when a site's role has no row, when the
row names another file, when a row names a role that no site starts, or
when a thread is started some other way (a std::thread outside
base/threads.cc, a role that is not a plain text), or when a thread_local
holds anything but a pointer or a number: where thread-local storage is
emulated (MinGW), a thread's storage is freed before the destructors of its
objects run, so that an object's destructor would read freed memory.
"""
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
DESIGN = os.path.join(ROOT, "doc", "design.md")
SRC = os.path.join(ROOT, "src")

# The one place that constructs std::thread, and the skeleton of workers.
STARTERS = {"base/threads.cc", "base/threads.h", "io/worker.cc", "io/worker.h"}

# A start with its role: the role's text, or None when it is not a literal.
SITE = re.compile(
    r'(?:start_helper_thread|\bHelperThread\s+\w+|\bHelperThread|\.emplace|\bstart)\(\s*'
    r'(?:"([^"]*)"|([^)\s][^,)]*))')
RAW_THREAD = re.compile(r"\bstd::j?thread\s*(?:\w+\s*)?[({]")
# A thread_local's type and name, up to its initializer.
THREAD_LOCAL = re.compile(r"\bthread_local\s+([^;=({]*)")
PLAIN = re.compile(r"^(?:static\s+)?(?:const\s+)?(?:unsigned\s+|signed\s+)?"
                   r"(?:bool|char|short|int|long(?:\s+long)?|float|double|"
                   r"(?:std::)?u?int(?:8|16|32|64)_t|(?:std::)?size_t)\s+\w+\s*$")


def table_rows():
    """{role: text of the Where cell}, from the table after "## Threads"."""
    with open(DESIGN, encoding="utf-8") as fh:
        text = fh.read()
    at = text.find("\n## Threads")
    if at < 0:
        sys.exit("check_threads: doc/design.md has no section '## Threads'")
    rows = {}
    for line in text[at + 1:].splitlines()[1:]:
        if line.startswith("## "):
            break
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) < 2 or not line.startswith("|"):
            continue
        role = re.search(r"\(`([^`]+)`\)", cells[0])
        if role:
            rows[role.group(1)] = cells[1]
    if not rows:
        sys.exit("check_threads: no thread table under '## Threads' in doc/design.md")
    return rows


def sites(locals_):
    """[(file under src/, line, role or None)], and the raw std::thread uses;
    the thread_locals that are neither pointers nor numbers go to `locals_`."""
    found, raw = [], []
    for folder, _, names in sorted(os.walk(SRC)):
        for name in sorted(names):
            if not name.endswith((".h", ".cc")) or name.endswith("_test.cc"):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, SRC).replace(os.sep, "/")
            if rel in STARTERS:
                continue
            with open(path, encoding="utf-8") as fh:
                text = fh.read()
            # The file and its own header: a Worker's start is in the .cc of
            # a class the .h declares on it.
            own = text
            header = os.path.splitext(path)[0] + ".h"
            if name.endswith(".cc") and os.path.exists(header):
                with open(header, encoding="utf-8") as fh:
                    own += fh.read()
            threads = "HelperThread" in own or "start_helper_thread" in own or "Worker" in own
            for m in SITE.finditer(text):
                call = m.group(0)
                line = text.count("\n", 0, m.start()) + 1
                # .emplace( and start( are thread starts only where the file
                # has threads; elsewhere they are other calls.
                if (call.startswith(".emplace") or call.startswith("start")) and (
                        not threads or m.group(1) is None):
                    continue
                found.append((rel, line, m.group(1)))
            for m in RAW_THREAD.finditer(text):
                raw.append((rel, text.count("\n", 0, m.start()) + 1))
            for m in THREAD_LOCAL.finditer(text):
                declared = m.group(1).strip()
                if "*" not in declared and not PLAIN.match(declared):
                    locals_.append((rel, text.count("\n", 0, m.start()) + 1, declared))
    return found, raw


def main():
    rows = table_rows()
    locals_ = []
    found, raw = sites(locals_)
    problems = []
    for rel, line, declared in locals_:
        problems.append("src/%s:%d: thread_local %s: only a pointer or a number may be "
                        "thread_local (MinGW frees a thread's storage before its objects' "
                        "destructors run)" % (rel, line, declared))
    for rel, line in raw:
        problems.append("src/%s:%d: a std::thread started outside base/threads.cc "
                        "(start it through base/threads.h, with a role)" % (rel, line))
    started = set()
    for rel, line, role in found:
        where = "src/%s:%d" % (rel, line)
        if role is None:
            problems.append("%s: a thread whose role is not a plain text" % where)
            continue
        started.add(role)
        if role not in rows:
            problems.append("%s: thread `%s` has no row in doc/design.md's thread table" %
                            (where, role))
        elif "`%s`" % rel not in rows[role]:
            problems.append("%s: thread `%s`: its row in doc/design.md names %s" %
                            (where, role, rows[role]))
    for role in sorted(set(rows) - started):
        problems.append("doc/design.md: the thread table's `%s` is started nowhere in src/" % role)
    for p in problems:
        print(p)
    if problems:
        return 1
    print("threads: every thread of src/ is in doc/design.md's table (%d roles)" % len(started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
