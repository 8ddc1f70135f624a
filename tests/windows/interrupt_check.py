#!/usr/bin/env python3
"""Interrupts a build of zarvo with SIGINT (under Wine: Ctrl-C) and checks the end.

usage: interrupt_check.py REFERENCE OTHER

OTHER (zarvo.exe through Wine) runs on copies of the example project and is
interrupted twice: while it waits for an answer, and while it writes its
yearly files. Each time it must end with status 130 and the one-line report,
leave no temporary file, and every yearly file it left must be the same,
byte for byte, as the one REFERENCE (the Linux zarvo) writes for that year.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLE = os.path.join(HERE, "..", "..", "example", "proj")
REPORT = b"zarvo: interrupted by SIGINT; the file being written was removed\r\n"
CREATION = re.compile(rb"^(:CreationDate       ).*$", re.M)
YEARLY = re.compile(r"^(\d{4})0101_(rel\.tb0|ill\.pt2)$")


def project(tmp, name):
    proj = os.path.join(tmp, name)
    shutil.copytree(EXAMPLE, proj)
    return proj, os.path.join(proj, "resrl", "WSC_data")


def yearly_files(proj):
    found = {}
    for folder in ("resrl", "level"):
        for n in os.listdir(os.path.join(proj, folder)):
            if YEARLY.match(n):
                found[os.path.join(folder, n)] = os.path.join(proj, folder, n)
    return found


def leftovers(proj):
    return [os.path.join(d, n) for d, _, names in os.walk(proj) for n in names
            if n.endswith(".tmp")]


def wait_for(test, seconds=60):
    end = time.time() + seconds
    while time.time() < end:
        if test():
            return True
        time.sleep(0.02)
    return False


def ended(p, problems):
    out, err = p.communicate(timeout=60)
    if p.returncode != 130:
        problems.append("exit status %d, want 130" % p.returncode)
    if err != REPORT:
        problems.append("standard error %r, want %r" % (err, REPORT))
    return out


def at_a_prompt(other, tmp):
    problems = []
    proj, wsc = project(tmp, "prompt")
    p = subprocess.Popen([other], cwd=wsc, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE)
    # The question is written before the answer is awaited.
    seen = b""
    while b"Would you like to run with natural flows" not in seen:
        chunk = os.read(p.stdout.fileno(), 65536)
        if not chunk:
            break
        seen += chunk
    p.send_signal(signal.SIGINT)
    time.sleep(1)
    # Wine cannot cut a pipe read short: the run learns of the interruption
    # when the read returns, here at the end of the input.
    p.stdin.close()
    p.stdin = None
    ended(p, problems)
    problems += ["left " + f for f in leftovers(proj)]
    return problems


def while_writing(reference, other, tmp):
    problems = []
    proj, wsc = project(tmp, "writing")
    p = subprocess.Popen([other], cwd=wsc, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE)
    # From the first year of the example's data on: a yearly file depends
    # only on its own year, not on where the run stops.
    p.stdin.write(b"n\n\n2003\n9999\n1\n\n")
    p.stdin.flush()
    if not wait_for(lambda: len(yearly_files(proj)) >= 20):
        p.kill()
        return ["no yearly files within 60 s"]
    p.send_signal(signal.SIGINT)
    ended(p, problems)
    problems += ["left " + f for f in leftovers(proj)]
    left = yearly_files(proj)
    last = max(int(YEARLY.match(os.path.basename(k)).group(1)) for k in left)
    if last >= 9999:
        problems.append("the run ended before the interruption")
    ref_proj, ref_wsc = project(tmp, "reference")
    answers = ("n\n\n2003\n%d\n1\n\n" % last).encode()
    subprocess.run([reference], cwd=ref_wsc, input=answers, capture_output=True, timeout=300)
    want = yearly_files(ref_proj)
    for rel, path in sorted(left.items()):
        with open(path, "rb") as a, open(want[rel], "rb") as b:
            if CREATION.sub(b"", a.read()) != CREATION.sub(b"", b.read()):
                problems.append(rel + " is not whole")
    print("  %d yearly files, up to %d, when interrupted" % (len(left), last))
    return problems


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    reference, other = (os.path.abspath(a) for a in sys.argv[1:])
    failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        checks = (("at a prompt", lambda: at_a_prompt(other, tmp)),
                  ("while writing", lambda: while_writing(reference, other, tmp)))
        for name, check in checks:
            problems = check()
            print(("PASS " if not problems else "FAIL ") + "interrupted " + name)
            for pr in problems[:5]:
                print("  " + pr)
            failed += bool(problems)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
