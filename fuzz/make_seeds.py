#!/usr/bin/env python3
"""Builds the seed corpus of every fuzz target from real input files.

Usage: make_seeds.py OUT_DIR [REALDATA_WSC_DIR]

Sources: the example project (example/proj/resrl/WSC_data), the golden cases'
inputs (../shared/golden/cases/*/input) and, when given, the real survey
exports (../shared/realdata/wsc: byte-order marks, title lines, water-level
rows, empty values, footers with quoted commas). Big files go in as their
head and their tail, so that seeds stay small and still hold the headers and
the footers. Each seed is named by its content's hash, so that building the
corpus twice gives the same folder.
"""
import hashlib
import os
import re
import sys
from pathlib import Path

HEAD = 3000
TAIL = 1200
ROOT = Path(__file__).resolve().parent.parent


def chunks(data):
    """The whole of a small file, the head and the tail of a big one."""
    if len(data) <= HEAD + TAIL:
        return [data]
    head = data[:HEAD]
    head = head[: head.rfind(b"\n") + 1] or head
    tail = data[-TAIL:]
    nl = tail.find(b"\n")
    tail = tail[nl + 1:] if nl >= 0 else tail
    # The tail keeps the file's first line: it is passed over as a header.
    first = data[: data.find(b"\n") + 1]
    return [head, first + tail]


class Corpus:
    def __init__(self, out):
        self.out = Path(out)

    def add(self, target, seed):
        folder = self.out / target
        folder.mkdir(parents=True, exist_ok=True)
        name = hashlib.sha1(seed).hexdigest()
        (folder / name).write_bytes(seed)


def station_id(path):
    """The identifier a station file's name or first data line gives."""
    m = re.match(r"(?:Flow_)?([0-9A-Z]{7})", path.name)
    return m.group(1).encode() if m else None


def first_year(data):
    m = re.search(rb"\n[^,\n]{7},(?:1,)?(\d{4})[/-]", data)
    return int(m.group(1)) if m else None


def main():
    out = sys.argv[1]
    realdata = Path(sys.argv[2]) if len(sys.argv) > 2 else None
    corpus = Corpus(out)

    inputs = [ROOT / "example" / "proj" / "resrl" / "WSC_data"]
    golden = ROOT.parent / "shared" / "golden" / "cases"
    if golden.is_dir():
        inputs += sorted(golden.glob("*/input/proj/resrl/WSC_data"))
    station_files, tables, lists = [], [], []
    shapes = set()  # station lines by shape: digits alike
    for folder in inputs:
        for f in sorted(folder.iterdir()):
            if f.name.startswith("lake_rules"):
                tables.append(f)
            elif f.name == "sub_basin_lakes.txt":
                lists.append(f)
            elif f.suffix == ".csv":
                station_files.append(f)
    if realdata and realdata.is_dir():
        station_files += sorted(p for p in realdata.rglob("*.csv") if "gauge_info" not in p.name)
        tables += sorted(realdata.rglob("gauge_info*.csv"))  # a table-like file of another kind

    answers = (ROOT / "example" / "answers.txt").read_bytes()
    corpus.add("free_form", bytes([0x80, 0]) + answers)
    corpus.add("free_form", bytes([3, 1]) + answers)

    for f in station_files:
        data = f.read_bytes()
        sid = station_id(f) or data[data.find(b"\n") + 1:][:7]
        second = f.name.startswith("Flow_")
        for part in chunks(data):
            corpus.add("free_form", bytes([0x80 if second else 7, 4 if second else 3]) + part)
            corpus.add("station_file", bytes([2 if second else 1]) + sid[:7].ljust(7) + part)
            corpus.add("station_file", bytes([4 + 3 + 8]) + sid[:7].ljust(7) + part)
            for line in part.split(b"\n"):
                line = line.rstrip(b"\r")
                shape = (second, re.sub(rb"[0-9]", b"9", line))
                if shape in shapes:
                    continue
                shapes.add(shape)
                corpus.add("station_line", bytes([1 if second else 0]) + line)
                corpus.add("station_line", bytes([3 if second else 2]) + line)
        # A whole run over this station: the years of its first data lines.
        year = first_year(data) or 2000
        b1 = min(max(year - 1960, 0), 59)
        for part in chunks(data)[:1]:
            body = (b"header\n####\n" + part) if second else (part + b"\n####\n")
            corpus.add("whole_run", bytes([0, b1, 3]) + sid[:7].ljust(7) + body)
            corpus.add("whole_run", bytes([8 | 16, b1, 2]) + sid[:7].ljust(7) + body)

    for f in tables:
        data = f.read_bytes()
        for part in chunks(data):
            corpus.add("rules_table", part)
            corpus.add("free_form", bytes([5, 2]) + part)
            corpus.add("whole_run", bytes([32, 44, 2]) + b"05AB001" + b"h\n####\nh\n####\n" + part)
    for f in lists:
        data = f.read_bytes()
        corpus.add("sub_basin", bytes([3]) + data)

    # zarvo-realtime: the made download of tests/data/realtime, the
    # datamart's layout, and the example's supplementary file to merge into.
    for f in sorted((ROOT / "tests" / "data" / "realtime").glob("*.csv")):
        for part in chunks(f.read_bytes()):
            corpus.add("realtime", bytes([0x40]) + part.replace(b"05AA008", b"08MF005"))
    datamart = (b" ID,Date,Water Level / Niveau d'eau (m),Grade,Symbol / Symbole,QA/QC,"
                b"Discharge / D\xc3\xa9bit (cms),Grade,Symbol / Symbole,QA/QC\r\n"
                b"08MF005,2023-05-28T00:00:00-08:00,5.068,,,1,930.,,,1\r\n"
                b"08MF005,2023-05-28T00:05:00-08:00,,,,1,1530,,,1\r\n")
    corpus.add("realtime", bytes([0x42]) + datamart)
    supplementary = ROOT / "example" / "proj" / "resrl" / "WSC_data" / "Flow_05PC018.csv"
    if supplementary.is_file():
        corpus.add("realtime", bytes([1]) + supplementary.read_bytes()[:1500] +
                   b"\n####\n2005-02-21,83.7\n2005-06-01,12\n")
        corpus.add("sub_basin", bytes([60]) + data)
        corpus.add("free_form", bytes([2, 1]) + data)
    # Shapes the inputs above lack.
    corpus.add("sub_basin", bytes([4]) + b"\xef\xbb\xbf2\r\n\r\n 4, 7\r\n1/\r\n3*2\r\n")
    corpus.add("rules_table", b"h\r\n-1.5e1 , 45.5D0,7,'A B C D',1,2,3,4,5,6,7,8\r\n\r\n"
                              b"1,2,3,\"Q\"\"R\",4*1,,/\r\n")
    # A station whose files are named like a temporary output file (a false
    # finding of the whole-run check, once).
    corpus.add("whole_run", bytes([1, 0x38, 0]) + b".zarvo-" + b"h\n;\n")
    corpus.add("station_line", b"\x00" + b"05AB001,1,1985,07,14,,B")
    corpus.add("station_line", b"\x01" + b"05AB001,1985,07,14,6.6E1")
    return 0


if __name__ == "__main__":
    sys.exit(main())
