#!/usr/bin/env python3
"""Runs two builds of zarvo on the same projects and compares what they leave.

usage: compare_builds.py REFERENCE OTHER [REFERENCE_HYDAT OTHER_HYDAT]

REFERENCE is the Linux zarvo, OTHER the Windows build (a program that runs
zarvo.exe through Wine). Both run on a copy of the same project with the same
answers: the input of every shared golden case, the example project, and a
project of real survey files with one station file named in another letter
case. With the two builds of zarvo-hydat, also the path from HYDAT: each
zarvo-hydat writes the station files of a rules table from the small real
HYDAT database of the tests (one identifier in lower case, one not in HYDAT),
then its zarvo makes the yearly files from them; and the same with the water
levels (zarvo-hydat --levels --levels-datum 35, zarvo --initial-levels
recorded). Compared byte for byte: exit
status, standard output, standard error and every file of the project tree.
Only the date and time on ":CreationDate" lines may differ.

Then OTHER is interrupted with SIGINT (under Wine: Ctrl-C) twice, on copies of
the example project: while it waits for an answer, and while it writes its
yearly files. Each time it must end with status 130 and the one-line report,
leave no temporary file, and every yearly file it left must be the one
REFERENCE writes for that year.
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
ROOT = os.path.join(HERE, "..", "..")
sys.path.insert(0, os.path.join(HERE, "..", "golden"))
from run_golden import GOLDEN, golden_available, make_writable  # noqa: E402

REALDATA = os.path.join(ROOT, "tests", "data", "wsc")
CREATION = re.compile(rb"^(:CreationDate       ).*$", re.M)
REPORT = b"zarvo: interrupted by SIGINT; the file being written was removed\r\n"
AT_THE_QUESTION = b"zarvo: interrupted by SIGINT while waiting for the natural-flow answer (y or n)\r\n"
OWN_LINE = re.compile(rb"^(zarvo(?:-hydat)?: (?:warning|note): )(.*)$", re.M)
YEARLY = re.compile(r"^(\d{4})0101_(rel\.tb0|ill\.pt2)$")


def restore_folders(case_dir):
    """The output folders a stored case cannot keep empty: every folder that
    holds a file after the run existed before it."""
    expected = os.path.join(case_dir, "expected", "proj")
    given = os.path.join(case_dir, "input", "proj")
    for dirpath, _, filenames in os.walk(expected):
        if filenames:
            os.makedirs(os.path.join(given, os.path.relpath(dirpath, expected)), exist_ok=True)


def golden_projects(tmp):
    """(name, project folder, answers) for the input of each golden case (none
    where the shared cases are not beside the repository)."""
    if not golden_available():
        print("compare_builds: the shared golden cases are not at %s; comparing the other"
              " projects" % os.path.normpath(GOLDEN))
        return
    copy = os.path.join(tmp, "golden")
    shutil.copytree(os.path.join(GOLDEN, "cases"), copy)
    make_writable(copy)
    for case in sorted(os.listdir(copy)):
        restore_folders(os.path.join(copy, case))
        with open(os.path.join(copy, case, "stdin"), "rb") as fh:
            yield case, os.path.join(copy, case, "input", "proj"), fh.read()


def example_project():
    with open(os.path.join(ROOT, "example", "answers.txt"), "rb") as fh:
        return "example", os.path.join(ROOT, "example", "proj"), fh.read()


def real_data_project(tmp):
    """Three real station exports; one of them stored under a lower-case name,
    which the Linux build finds by listing the folder and Windows by itself."""
    proj = os.path.join(tmp, "realdata", "proj")
    wsc = os.path.join(proj, "resrl", "WSC_data")
    os.makedirs(wsc)
    os.makedirs(os.path.join(proj, "level"))
    files = {
        "ecde/04JD005_Daily_Flow_ts.csv": "04JD005_Daily_Flow_ts.csv",
        "derived_from_tinyhydat/05AA008_Daily_Flow_ts.csv": "05AA008_Daily_Flow_ts.csv",
        "derived_from_tinyhydat/08MF005_Daily_Flow_ts.csv": "08mf005_daily_flow_ts.csv",
    }
    for src, dst in files.items():
        shutil.copyfile(os.path.join(REALDATA, src), os.path.join(wsc, dst))
    rows = ["x,y,sta_no,station,coeff1,coeff2,coeff3,coeff4,coeff5,init_elev,datum,depth",
            "-89.5,51.25,1,04JD005,0,0,0,0,0,330.5,327.25,8.0",
            "-114.25,50.75,2,05AA008,0,0,0,0,0,1250.0,1245.5,3.5",
            "-123.5,49.5,3,08MF005,1.5,0.5,0.25,0,2.0,12.0,10.0,20.0"]
    with open(os.path.join(wsc, "lake_rules.csv"), "wb") as fh:
        fh.write(b"".join(r.encode() + b"\r\n" for r in rows))
    return "realdata", proj, b"n\n\n1995\n2004\n1\n\n"


def tinyhydat_project(tmp):
    """An empty project with the HYDAT database beside it and a rules table of
    two stations HYDAT holds (one named in lower case) and one it does not."""
    proj = os.path.join(tmp, "tinyhydat", "proj")
    wsc = os.path.join(proj, "resrl", "WSC_data")
    os.makedirs(wsc)
    os.makedirs(os.path.join(proj, "level"))
    shutil.copyfile(os.path.join(ROOT, "tests", "data", "hydat", "tinyhydat.sqlite3"),
                    os.path.join(proj, "Hydat.sqlite3"))
    rows = ["x,y,sta_no,station,c1,c2,c3,c4,c5,init_elev,datum,depth",
            "-114.41,49.60,1,05aa008,0,0,0,0,0,1250.0,1245.5,3.5",
            "-121.45,49.38,2,08MF005,1.5,0.5,0.25,0,2.0,12.0,10.0,20.0",
            "-95.00,50.00,3,09ZZ999,0,0,0,0,0,300.0,298.0,5.0"]
    with open(os.path.join(wsc, "lake_rules.csv"), "wb") as fh:
        fh.write(b"".join(r.encode() + b"\r\n" for r in rows))
    return "tinyhydat", proj, b"n\n\n1950\n2000\n1\n\n"


def tinyhydat_levels_project(tmp):
    """The project above for the water levels: zarvo-hydat writes them too,
    converted to datum 35, and zarvo takes the level files' InitialElevation
    from them."""
    name, proj, _ = tinyhydat_project(os.path.join(tmp, "levels"))
    return ("tinyhydat-levels", proj, b"n\n\n2009\n2016\n1\n\n",
            ["--levels", "--levels-datum", "35"], ["--initial-levels", "recorded"])


def same_places(err, into):
    """Standard error with the absolute paths of the project in the warnings
    and notes said alike: the Linux build shows /tmp/.../ref/NAME/resrl, the
    Windows build Z:\\tmp\\...\\other\\NAME\\resrl."""
    linux = os.path.realpath(into).encode()
    windows = b"Z:" + linux.replace(b"/", b"\\")

    def one(m):
        text = m.group(2).replace(windows, b"<project>").replace(linux, b"<project>")
        if b"<project>" in text:
            text = text.replace(b"\\", b"/")
        return m.group(1) + text
    return OWN_LINE.sub(one, err)


def run(zarvo, proj, answers, into, hydat=None, hydat_args=(), zarvo_args=()):
    shutil.copytree(proj, into)
    wsc = os.path.join(into, "resrl", "WSC_data")
    left = {}
    if hydat:
        p = subprocess.run([hydat, "--db", "../../Hydat.sqlite3"] + list(hydat_args), cwd=wsc,
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
        left = {"<zarvo-hydat exit status>": str(p.returncode).encode(),
                "<zarvo-hydat stdout>": p.stdout,
                "<zarvo-hydat stderr>": same_places(p.stderr, into)}
    p = subprocess.run([zarvo] + list(zarvo_args), cwd=wsc, input=answers, capture_output=True,
                       timeout=300)
    left.update({"<exit status>": str(p.returncode).encode(), "<stdout>": p.stdout,
                 "<stderr>": same_places(p.stderr, into)})
    for dirpath, _, names in os.walk(into):
        for n in names:
            path = os.path.join(dirpath, n)
            with open(path, "rb") as fh:
                left[os.path.relpath(path, into)] = CREATION.sub(rb"\1<clock>", fh.read())
    return left


def first_difference(a, b):
    la, lb = a.split(b"\n"), b.split(b"\n")
    for k in range(max(len(la), len(lb))):
        x = la[k] if k < len(la) else b"<end>"
        y = lb[k] if k < len(lb) else b"<end>"
        if x != y:
            return "line %d:\n    reference %r\n    other     %r" % (k + 1, x, y)
    return "differs"


def example_copy(tmp, name):
    proj = os.path.join(tmp, name)
    shutil.copytree(os.path.join(ROOT, "example", "proj"), proj)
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


def ended(p, problems, report=REPORT):
    out, err = p.communicate(timeout=60)
    if p.returncode != 130:
        problems.append("exit status %d, want 130" % p.returncode)
    if err != report:
        problems.append("standard error %r, want %r" % (err, report))
    return out


def at_a_prompt(other, tmp):
    problems = []
    proj, wsc = example_copy(tmp, "prompt")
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
    ended(p, problems, AT_THE_QUESTION)
    problems += ["left " + f for f in leftovers(proj)]
    return problems


def while_writing(reference, other, tmp):
    problems = []
    proj, wsc = example_copy(tmp, "writing")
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
    ref_proj, ref_wsc = example_copy(tmp, "reference")
    answers = ("n\n\n2003\n%d\n1\n\n" % last).encode()
    subprocess.run([reference], cwd=ref_wsc, input=answers, capture_output=True, timeout=300)
    want = yearly_files(ref_proj)
    for rel, path in sorted(left.items()):
        with open(path, "rb") as a, open(want[rel], "rb") as b:
            if CREATION.sub(b"", a.read()) != CREATION.sub(b"", b.read()):
                problems.append(rel + " is not whole")
    print("  %d yearly files, up to %d, when interrupted" % (len(left), last))
    return problems


def compare(reference, other, tmp, hydats):
    projects = [p + (None, [], []) for p in golden_projects(tmp)]
    projects += [example_project() + (None, [], []), real_data_project(tmp) + (None, [], [])]
    if hydats:
        projects.append(tinyhydat_project(tmp) + (hydats, [], []))
        name, proj, answers, hydat_args, zarvo_args = tinyhydat_levels_project(tmp)
        projects.append((name, proj, answers, hydats, hydat_args, zarvo_args))
    failed = 0
    for name, proj, answers, hydat, hydat_args, zarvo_args in projects:
        want = run(reference, proj, answers, os.path.join(tmp, "ref", name),
                   hydat[0] if hydat else None, hydat_args, zarvo_args)
        got = run(other, proj, answers, os.path.join(tmp, "other", name),
                  hydat[1] if hydat else None, hydat_args, zarvo_args)
        problems = []
        for rel in sorted(set(want) | set(got)):
            if rel not in got:
                problems.append("missing " + rel)
            elif rel not in want:
                problems.append("extra " + rel)
            elif got[rel] != want[rel]:
                problems.append(rel + " " + first_difference(want[rel], got[rel]))
        files = sum(1 for k in want if not k.startswith("<"))
        print(("SAME " if not problems else "DIFF ") + "%s (%d files)" % (name, files))
        for pr in problems[:5]:
            print("  " + pr)
        failed += bool(problems)
    print("%d same, %d differ" % (len(projects) - failed, failed))
    return failed


def interrupt(reference, other, tmp):
    failed = 0
    checks = (("at a prompt", lambda: at_a_prompt(other, tmp)),
              ("while writing", lambda: while_writing(reference, other, tmp)))
    for name, check in checks:
        problems = check()
        print(("PASS " if not problems else "FAIL ") + "interrupted " + name)
        for pr in problems[:5]:
            print("  " + pr)
        failed += bool(problems)
    return failed


def main():
    if len(sys.argv) not in (3, 5):
        sys.exit(__doc__)
    reference, other = (os.path.abspath(a) for a in sys.argv[1:3])
    hydats = [os.path.abspath(a) for a in sys.argv[3:5]]
    with tempfile.TemporaryDirectory() as tmp:
        failed = compare(reference, other, tmp, hydats)
        failed += interrupt(reference, other, tmp)
    sys.exit(1 if failed else 0)

if __name__ == "__main__":
    main()
