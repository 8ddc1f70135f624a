#!/usr/bin/env python3
"""Opens coverage reports in headless Chromium and checks what they show.

usage: check_report.py ZARVO EXAMPLE_DIR SCREENSHOT_DIR

Runs ZARVO with --report on a copy of the example project (EXAMPLE_DIR, the
repository's example/) and on a project of a century that it makes, opens
each report's index.html from the file system in Chromium (Debian's
package), driven over the DevTools protocol on a pipe
(--remote-debugging-pipe: commands on fd 3, answers on fd 4, each message
JSON ended by a NUL byte), and checks that:
  - the page holds every station of coverage.csv and the stations' names
    from their files' title lines, and the heat map is drawn (its cells have
    colour; the last year's label is whole);
  - the years to pick are those counted here from coverage.csv, at 95% and
    at the shares typed into the page;
  - a lake's plot opens (its part file is loaded from the report folder)
    with every day of the run, gaps where a day has no value, the value and
    symbol of a day in the read-out, strips of marked days, and zooms when
    dygraphs is told to and when the mouse drags over it; the days a
    supplementary file filled are read out as provisional (P) and counted in
    the summary;
  - with --initial-levels recorded, a lake's water levels (rows added to its
    file) are plotted on an axis of their own, and the level each year's
    level file took (or coefficient 6, and its value) is listed below the
    plot; a legend names the lines, and the axes give their units and the
    datum of the levels where the title line names it;
  - the lakes without any flow (a levels-only lake, a lake without a station
    file) are left out of the years to pick and named, and ticking lakes in
    and out of the count changes the years as counted here; a levels-only
    lake is plotted on one axis, a lake without flows or levels not at all;
  - the stations' names are those of the title lines: a real web download
    of the survey names none, and a report whose files name no station has
    no column of names;
  - every request the page made is for a file inside the report folder (or
    data the page holds), and no script error or error message was logged.
It saves a screenshot of the example's report in
SCREENSHOT_DIR/coverage_report.png and says where. Where Chromium is not
installed it says so and exits 77 (a skip for ctest).
"""
import base64
import csv
import datetime
import json
import os
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time

SKIPPED = 77


class Browser:
    """Chromium with its DevTools protocol on a pipe."""

    def __init__(self, chromium, profile):
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()

        def fds():  # the child's fd 3 reads commands, fd 4 writes answers
            r, w = os.dup(to_browser_r), os.dup(from_browser_w)  # above 4 both
            os.dup2(r, 3)
            os.dup2(w, 4)

        self.proc = subprocess.Popen(
            [chromium, "--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic",
             "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--disable-extensions",
             "--disable-dev-shm-usage", "--mute-audio", "--hide-scrollbars",
             "--user-data-dir=" + profile, "--remote-debugging-pipe", "about:blank"],
            preexec_fn=fds, pass_fds=(3, 4),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.next_id = 0
        self.buffer = b""
        self.events = []
        self.session = None

    def close(self):
        try:
            self.send("Browser.close", session=False, wait=False)
        except OSError:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        os.close(self.to_browser)
        os.close(self.from_browser)

    def _read_message(self, deadline):
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("Chromium did not answer in time")
            ready, _, _ = select.select([self.from_browser], [], [], left)
            if ready:
                chunk = os.read(self.from_browser, 1 << 20)
                if not chunk:
                    raise EOFError("Chromium closed its DevTools pipe")
                self.buffer += chunk
        message, _, self.buffer = self.buffer.partition(b"\0")
        return json.loads(message)

    def send(self, method, params=None, session=True, wait=True, timeout=30):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        if not wait:
            return None
        deadline = time.monotonic() + timeout
        while True:
            m = self._read_message(deadline)
            if m.get("id") == self.next_id:
                if "error" in m:
                    raise RuntimeError("%s: %s" % (method, m["error"]))
                return m.get("result", {})
            self.events.append(m)

    def wait_event(self, method, timeout=30):
        deadline = time.monotonic() + timeout
        for k, m in enumerate(self.events):
            if m.get("method") == method:
                return self.events.pop(k)
        while True:
            m = self._read_message(deadline)
            if m.get("method") == method:
                return m
            self.events.append(m)

    def evaluate(self, expression):
        r = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                           "awaitPromise": True})
        if "exceptionDetails" in r:
            raise RuntimeError("evaluating %s: %s" % (expression, r["exceptionDetails"]))
        return r["result"].get("value")


def run_zarvo(zarvo, wsc, report, first, last, cwd, *more):
    p = subprocess.run([zarvo, "-C", wsc, "--recorded", "--first-year", str(first), "--last-year",
                        str(last), "--table", "1", "--report", report, "-q", *more],
                       cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    if p.returncode != 0:
        sys.exit("zarvo ended with status %d: %s" % (p.returncode, p.stderr.decode()))


def example_report(zarvo, example, work):
    """The run of scripts/example.sh: the project copied to out/example, the
    report written to out/report."""
    out = os.path.join(work, "out")
    shutil.copytree(example, os.path.join(out, "example"))
    wsc = os.path.join("out", "example", "proj", "resrl", "WSC_data")
    run_zarvo(zarvo, wsc, "../../../../report", 2004, 2005, work)
    return os.path.join(out, "report")


# Values of lake 2 in April 2020 that the part files cannot write as a short
# decimal near the day before: a change of scale, and values written as
# their four bytes.
ODD_FLOWS = {100: "1.2345678", 101: "12.5", 102: "0.00000123", 103: "1E-40",
             104: "16777217", 105: "0.5"}


def century_flows(sid, missing):
    """The days of 1910-2020 and each one's value as the file writes it."""
    day = datetime.date(1910, 1, 1)
    while day.year <= 2020:
        d = day.timetuple().tm_yday
        value = "" if missing(day.year, d) else "%.1f" % (10 + d % 50)
        if sid == "01BB002" and day.year == 2020 and d in ODD_FLOWS:
            value = ODD_FLOWS[d]
        yield day, value
        day += datetime.timedelta(days=1)


def float32(text):
    return struct.unpack("<f", struct.pack("<f", float(text)))[0]


def check_every_day(b, problems):
    """Lake 2 of the century: every day plotted is the file's value."""
    got = b.evaluate("""(() => { const g = zarvoPlots[2], a = [];
        for (let r = 0; r < g.numRows(); ++r) a.push(g.getValue(r, 1)); return a; })()""")
    want = [None if value == "" else float32(value)
            for _, value in century_flows("01BB002", lambda y, d: y < 1925)]
    if got != want:
        wrong = [k for k in range(min(len(got), len(want))) if got[k] != want[k]]
        problems.append("lake 2's plot holds %d days, %d of them not the file's value (first at"
                        " row %r: %r, not %r)" % (len(got), len(wrong), wrong[:1],
                                                  got[wrong[0]] if wrong else None,
                                                  want[wrong[0]] if wrong else None))


def century_report(zarvo, work):
    """A project of two lakes over 1910-2020: lake 1 has a value on every
    day but those of 1931-1950 and half of 1987, lake 2 on every day from
    1925 on; both files name their station in their title line."""
    wsc = os.path.join(work, "century", "proj", "resrl", "WSC_data")
    os.makedirs(wsc)
    for folder in ("resrl", "level"):
        os.makedirs(os.path.join(work, "century", "proj", folder), exist_ok=True)
    with open(os.path.join(wsc, "lake_rules.csv"), "w", newline="") as f:
        f.write("x,y,sta_no,station,c1,c2,c3,c4,c5,init_elev,datum,depth\r\n"
                "-94.5,49.7,1,01AA001,0,0,0,0,0,1,1,1\r\n-93.2,48.6,2,01BB002,0,0,0,0,0,1,1,1\r\n")
    for sid, name, missing in (
            ("01AA001", "LONG RIVER AT THE FIRST LAKE",
             lambda y, d: 1931 <= y <= 1950 or (y == 1987 and d > 180)),
            ("01BB002", "OTHER RIVER NEAR THE SECOND LAKE", lambda y, d: y < 1925)):
        lines = ["Daily Discharge (m3/s) (PARAM = 1) - %s - %s" % (sid, name),
                 " ID,PARAM,Date,Flow,SYM"]
        for day, value in century_flows(sid, missing):
            lines.append("%s,1,%s,%s," % (sid, day.strftime("%Y/%m/%d"), value))
        with open(os.path.join(wsc, sid + "_Daily_Flow_ts.csv"), "w", newline="") as f:
            f.write("\r\n".join(lines) + "\r\n")
    run_zarvo(zarvo, wsc, "../../../report", 1910, 2020, work)
    return os.path.join(work, "century", "report")


def read_coverage(report):
    with open(os.path.join(report, "coverage.csv"), newline="") as f:
        return list(csv.DictReader(f))


def lakes_without_flow(rows):
    """The lakes of coverage.csv without a flow on any day, in its order."""
    lakes = list(dict.fromkeys(r["lake"] for r in rows))
    return [k for k in lakes if all(int(r["with_value"]) + int(r["too_large"]) == 0
                                    for r in rows if r["lake"] == k)]


def lake_numbers(numbers):
    named = numbers[:8]
    text = "lake " if len(numbers) == 1 else "lakes "
    for i, n in enumerate(named):
        if i > 0:
            text += " and " if i + 1 == len(named) == len(numbers) else ", "
        text += n
    if len(named) < len(numbers):
        text += " and %d more" % (len(numbers) - len(named))
    return text


def period_sentence(rows, percent, counted=None):
    """The page's sentence on the years to pick, counted from coverage.csv:
    the longest run of years in which every lake counted has at least
    `percent` % of its days with a value (the first of runs as long). The
    lakes counted are those with a flow on some day, or the lakes of
    `counted`; those left out are named."""
    lakes = list(dict.fromkeys(r["lake"] for r in rows))
    if not lakes:
        return "No lake is in the report."
    without = lakes_without_flow(rows)
    if counted is None:
        counted = [k for k in lakes if k not in without]
    left = [k for k in lakes if k not in counted]
    as_run = left == without
    if not counted:
        return ("No lake has a flow on any day of the run." if as_run else
                "No lake is counted: tick lakes in the table of the lakes.")
    every = ("every lake" if not left else
             "every lake with flows" if as_run else "every lake counted")
    left_text = "" if not left else "; left out: %d %s %s (%s)" % (
        len(left), "lake" if len(left) == 1 else "lakes",
        "without any flow" if as_run else "not ticked", lake_numbers(left))
    years = sorted({int(r["year"]) for r in rows})
    complete = {y: all(int(r["with_value"]) * 100 >= percent * int(r["days"])
                       for r in rows if int(r["year"]) == y and r["lake"] in counted)
                for y in years}
    best, start = None, None
    for y in years:
        if complete[y]:
            start = y if start is None else start
            if best is None or y - start > best[1] - best[0]:
                best = (start, y)
        else:
            start = None
    share = "at least %d%% of its days with a value" % percent
    if best is None:
        return "No year in which %s has %s%s." % (every, share, left_text)
    n = best[1] - best[0] + 1
    span = str(best[0]) if n == 1 else "%d-%d" % best
    return "E%s has %s in %s (%d %s), the longest such period%s." % (
        every[1:], share, span, n, "year" if n == 1 else "years", left_text)


def wait_for(b, expression, what, problems, tries=100):
    for _ in range(tries):
        if b.evaluate(expression):
            return True
        time.sleep(0.05)
    problems.append(what)
    return False


def open_page(b, page):
    b.send("Page.navigate", {"url": "file://" + os.path.realpath(page)})
    b.wait_event("Page.loadEventFired")


def check_common(b, report, names, problems):
    """What every report's page shows: stations, names, heat map, period."""
    rows = read_coverage(report)
    text = b.evaluate("document.body.innerText")
    stations = sorted({r["station"] for r in rows})
    if not stations:
        problems.append("coverage.csv holds no lake")
    for s in stations + names:
        if s not in text:
            problems.append("the page does not show " + s)
    heat = b.evaluate("""(() => {
        const c = document.getElementById('heatmap');
        if (!c || c.dataset.drawn !== '1') return null;
        const g = c.getContext('2d'), d = g.getImageData(0, 0, c.width, c.height).data;
        let coloured = 0, right = 0;
        for (let i = 0; i < d.length; i += 4) {
          if (d[i + 3] > 0 && !(d[i] > 240 && d[i + 1] > 240 && d[i + 2] > 240)) {
            ++coloured;
            // The years' labels stand in the top 16 rows.
            if ((i / 4) < c.width * 16) right = Math.max(right, (i / 4) % c.width);
          }
        }
        return {w: c.width, h: c.height, coloured: coloured, right: right};
    })()""")
    if not heat or heat["w"] == 0 or heat["coloured"] < 100:
        problems.append("the heat map is not drawn: %r" % (heat,))
    elif heat["right"] >= heat["w"] - 2:
        problems.append("the last year's label is cut at the heat map's edge: %r" % (heat,))
    for percent in (95, 99, 50, 0):
        b.evaluate("""(() => { const t = document.getElementById('threshold');
            t.value = '%d'; t.dispatchEvent(new Event('input')); })()""" % percent)
        shown = b.evaluate("document.getElementById('period').textContent")
        want = period_sentence(rows, percent)
        if shown != want:
            problems.append("at %d%%, the page says %r, not %r" % (percent, shown, want))
    b.evaluate("""(() => { const t = document.getElementById('threshold');
        t.value = '95'; t.dispatchEvent(new Event('input')); })()""")


def open_plot(b, lake, problems):
    b.evaluate("document.querySelector('button.open[data-lake=\"%d\"]').click()" % lake)
    return wait_for(b, "!!(window.zarvoPlots && zarvoPlots[%d])" % lake,
                    "the plot of lake %d was not drawn" % lake, problems)


def readout(b, lake, row):
    return b.evaluate("""(() => { const g = zarvoPlots[%d]; g.setSelection(%d);
        return document.querySelector('#plot-%d .readout').textContent; })()""" % (lake, row, lake))


def check_provisional_days(b, problems):
    """Lake 2 of the example, 05PC018: its Flow_ file fills 1 March to 30 April
    2005, marked P (provisional) on the plot and counted in the summary."""
    counted = b.evaluate("(() => { const d = document.getElementById('supplementary');"
                         " return d ? d.textContent : ''; })()")
    if not counted.split(" ")[0].isdigit() or int(counted.split(" ")[0]) < 61:
        problems.append("the summary counts no days of the supplementary files: %r" % counted)
    if not open_plot(b, 2, problems):
        return
    want = "2005-03-01: 87.77 m\u00b3/s, P provisional, from the supplementary file"
    shown = readout(b, 2, 366 + 59)
    if shown != want:
        problems.append("the read-out of 2005-03-01 of lake 2 is %r, not %r" % (shown, want))
    b.evaluate("zarvoPlots[2].clearSelection()")


def check_example_plot(b, problems):
    """Lake 1 of the example: 05PE006 over 2004-2005."""
    if not open_plot(b, 1, problems):
        return
    g = "zarvoPlots[1]"
    if b.evaluate(g + ".numRows()") != 731:
        problems.append("lake 1's plot has %r rows, not one per day (731)"
                        % b.evaluate(g + ".numRows()"))
    # 2004/02/05 is 91.8 (E); 2004/02/06 has no value (A): a gap.
    if abs(b.evaluate(g + ".getValue(35, 1)") - 91.8) > 1e-4:
        problems.append("2004-02-05 is plotted as %r" % b.evaluate(g + ".getValue(35, 1)"))
    if b.evaluate(g + ".getValue(36, 1)") is not None:
        problems.append("2004-02-06, which has no value, is not a gap in the plot")
    for row, want in ((35, "2004-02-05: 91.8 m\u00b3/s, E estimated"),
                      (36, "2004-02-06: no value, A partial day")):
        shown = readout(b, 1, row)
        if shown != want:
            problems.append("the read-out of row %d is %r, not %r" % (row, shown, want))
    b.evaluate(g + ".clearSelection()")
    # Zoomed through dygraphs' own interface, then by a drag of the mouse.
    window = b.evaluate("""(() => { const g = %s, a = Date.UTC(2004, 1, 1), z = Date.UTC(2004, 2, 1);
        g.updateOptions({dateWindow: [a, z]});
        const r = g.xAxisRange();
        return {zoomed: g.isZoomed('x'), from: r[0] === a, to: r[1] === z,
                strips: Number(document.querySelector('#plot-1 canvas.strips').dataset.runs)}; })()
        """ % g)
    if not (window["zoomed"] and window["from"] and window["to"]):
        problems.append("the plot did not zoom to February 2004: %r" % window)
    if not window["strips"] > 0:
        problems.append("no marked day on the strips of February 2004: %r" % window)
    b.evaluate(g + ".resetZoom()")
    area = b.evaluate("""(() => { const g = %s, a = g.getArea(),
        r = g.graphDiv.getBoundingClientRect(); document.getElementById('plot-1').scrollIntoView();
        const q = g.graphDiv.getBoundingClientRect();
        return {x: q.left + a.x, y: q.top + a.y + a.h / 2, w: a.w}; })()""" % g)
    x0, x1, y = area["x"] + area["w"] * 0.3, area["x"] + area["w"] * 0.4, area["y"]
    b.send("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x0, "y": y})
    hover = b.evaluate("document.querySelector('#plot-1 .readout').textContent")
    if not hover.startswith("2004-"):
        problems.append("pointing at the plot shows no day: %r" % hover)
    b.send("Input.dispatchMouseEvent", {"type": "mousePressed", "x": x0, "y": y,
                                        "button": "left", "clickCount": 1})
    for k in range(1, 6):
        b.send("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x0 + (x1 - x0) * k / 5,
                                            "y": y, "button": "left", "buttons": 1})
    b.send("Input.dispatchMouseEvent", {"type": "mouseReleased", "x": x1, "y": y,
                                        "button": "left", "clickCount": 1})
    dragged = b.evaluate("""(() => { const g = %s, r = g.xAxisRange(), e = g.xAxisExtremes();
        return {zoomed: g.isZoomed('x'), share: (r[1] - r[0]) / (e[1] - e[0])}; })()""" % g)
    if not (dragged["zoomed"] and 0.05 < dragged["share"] < 0.2):
        problems.append("a drag over the plot did not zoom to a tenth of it: %r" % dragged)
    b.evaluate(g + ".resetZoom()")


def levels_report(zarvo, example, work):
    """The example with water-level rows after lake 1's flows (05PE006):
    100 + day / 100 m on every day of 2004-2005 but days 100 to 109 of 2004
    (rows without a value) and 10 December 2004 to 20 January 2005 (no
    rows), run with --initial-levels recorded."""
    out = os.path.join(work, "levels")
    shutil.copytree(example, os.path.join(out, "example"))
    wsc = os.path.join("levels", "example", "proj", "resrl", "WSC_data")
    rows = []
    day = datetime.date(2004, 1, 1)
    while day.year <= 2005:
        d = day.timetuple().tm_yday
        if not datetime.date(2004, 12, 10) <= day <= datetime.date(2005, 1, 20):
            value = "" if day.year == 2004 and 100 <= d < 110 else "%g" % (100 + d / 100)
            rows.append("05PE006,2,%s,%s,\r\n" % (day.strftime("%Y/%m/%d"), value))
        day += datetime.timedelta(days=1)
    # Its title line names the datum of the levels, as zarvo-hydat writes it.
    path = os.path.join(work, wsc, "05PE006_Daily_Flow_ts.csv")
    with open(path, "rb") as f:
        title, rest = f.read().split(b"\r\n", 1)
    added = b"; water levels in ASSUMED DATUM (datum 10); HYDAT 1.0 of 2022-07-21"
    title = title[:-1] + added + b'"' if title.endswith(b'"') else title + added
    with open(path, "wb") as f:
        f.write(title + b"\r\n" + rest + "".join(rows).encode())
    run_zarvo(zarvo, wsc, "../../../../report", 2004, 2005, work, "--initial-levels", "recorded")
    return os.path.join(out, "report")


def check_levels(b, problems):
    if not open_plot(b, 1, problems):
        return
    g = "zarvoPlots[1]"
    got = b.evaluate("(() => { const g = %s; return {labels: g.getLabels(), "
                     "axes: g.yAxisRanges().length}; })()" % g)
    if got["labels"] != ["Date", "Flow", "Level"] or got["axes"] != 2:
        problems.append("the level series is not plotted on an axis of its own: %r" % got)
    check_lines(b, 1, ["Flow (m\u00b3/s), left axis",
                       "Water level (m above ASSUMED DATUM (datum 10)), right axis"],
                "Flow (m\u00b3/s)", "Level (m, ASSUMED DATUM)", problems)
    for row, want in ((0, "2004-01-01: 78.1 m\u00b3/s, no symbol; level 100.01 m"),
                      (99, "2004-04-09: 182 m\u00b3/s, A partial day; level none")):
        shown = readout(b, 1, row)
        if shown != want:
            problems.append("the read-out with levels of row %d is %r, not %r" % (row, shown, want))
    taken = b.evaluate("""(() => { const d = document.querySelector('#plot-1 details.initial');
        return d ? [d.querySelector('summary').textContent].concat(
            Array.from(d.querySelectorAll('li'), (li) => li.textContent)) : null; })()""")
    want = ["Initial level in the level files: recorded in 1 of 2 years, coefficient 6 of the "
            "rules table in the others; recorded levels in ASSUMED DATUM (datum 10)",
            "2004: 100.01 m, recorded on 2004-01-01",
            "2005: coefficient 6, 322.250 m (no level recorded within 15 days of 1 January)"]
    if taken != want:
        problems.append("the initial levels below the plot are %r, not %r" % (taken, want))
    summary = b.evaluate("document.getElementById('initial-levels').textContent")
    if not summary.startswith("the recorded water level near 1 January in 1 of 6 lake-years"):
        problems.append("the summary's initial levels read %r" % summary)


def check_lines(b, lake, legend, ylabel, y2label, problems):
    """The legend of a lake's lines and the labels of its axes."""
    got = b.evaluate("""(() => { const g = zarvoPlots[%d];
        return {legend: Array.from(document.querySelectorAll('#plot-%d .lines span'),
                                   (s) => s.textContent),
                y: g.getOption('ylabel'), y2: g.getOption('y2label') || null,
                shown: Array.from(document.querySelectorAll('#plot-%d .dygraph-ylabel,'
                    + ' #plot-%d .dygraph-y2label'), (e) => e.textContent)}; })()"""
                     % (lake, lake, lake, lake))
    want = {"legend": legend, "y": ylabel, "y2": y2label,
            "shown": [ylabel] + ([y2label] if y2label else [])}
    if got != want:
        problems.append("lake %d's legend and axes are %r, not %r" % (lake, got, want))


def mixed_report(zarvo, data, work):
    """Three lakes over 2003-2006, with --initial-levels recorded: lake 1 a
    real web download of the survey (02GA047: flows and levels, a title line
    without the station's name), lake 2 a levels-only export as zarvo-hydat
    writes it (its title names the station and the datum), lake 3 without
    any station file."""
    wsc = os.path.join(work, "mixed", "proj", "resrl", "WSC_data")
    os.makedirs(wsc)
    for folder in ("resrl", "level"):
        os.makedirs(os.path.join(work, "mixed", "proj", folder), exist_ok=True)
    with open(os.path.join(wsc, "lake_rules.csv"), "w", newline="") as f:
        f.write("x,y,sta_no,station,c1,c2,c3,c4,c5,init_elev,datum,depth\r\n"
                "-80.1,43.2,1,02GA047,0,0,0,0,0,250.5,1,1\r\n"
                "-93.2,48.6,2,01BB002,0,0,0,0,0,301.25,1,1\r\n"
                "-93.4,48.9,3,01CC003,0,0,0,0,0,1,1,1\r\n")
    shutil.copyfile(os.path.join(data, "wsc", "wateroffice", "02GA047.csv"),
                    os.path.join(wsc, "02GA047_Daily_Flow_ts.csv"))
    lines = ["Daily Discharge (m3/s) (PARAM = 1) and Daily Water Level (m) (PARAM = 2) - 01BB002 -"
             " LEVEL LAKE AT THE DAM; water levels in GEODETIC SURVEY OF CANADA DATUM (datum 35);"
             " HYDAT 1.0 of 2022-07-21", " ID,PARAM,Date,Value,SYM"]
    day = datetime.date(2003, 1, 1)
    while day.year <= 2006:
        lines.append("01BB002,2,%s,%g," % (day.strftime("%Y/%m/%d"),
                                           300 + day.timetuple().tm_yday / 1000))
        day += datetime.timedelta(days=1)
    with open(os.path.join(wsc, "01BB002_Daily_Flow_ts.csv"), "w", newline="") as f:
        f.write("\r\n".join(lines) + "\r\n")
    run_zarvo(zarvo, wsc, "../../../report", 2003, 2006, work, "--initial-levels", "recorded")
    return os.path.join(work, "mixed", "report")


def check_mixed(b, report, problems):
    """The lakes without any flow are left out of the years to pick, named,
    and the reader ticks them in and out; a levels-only lake is plotted on
    one axis, a lake with nothing has no plot; the names are those of the
    title lines (none for the web download)."""
    rows = read_coverage(report)
    if lakes_without_flow(rows) != ["2", "3"]:
        problems.append("coverage.csv of the mixed project: lakes without flow %r, not 2 and 3"
                        % lakes_without_flow(rows))

    def period(counted, what):
        shown = b.evaluate("document.getElementById('period').textContent")
        want = period_sentence(rows, 95, counted)
        if shown != want:
            problems.append("%s, the page says %r, not %r" % (what, shown, want))

    ticks = b.evaluate("Array.from(document.querySelectorAll('#lakes input.count'),"
                       " (c) => c.checked)")
    if ticks != [True, False, False]:
        problems.append("the lakes counted at first are %r, not lake 1 alone" % ticks)
        if len(ticks) != 3:
            return
    period(None, "at first")
    if "lakes 2 and 3" not in b.evaluate("document.getElementById('period').textContent"):
        problems.append("the years to pick do not name the lakes left out")

    def tick(u):
        b.evaluate("document.querySelectorAll('#lakes input.count')[%d].click()" % u)

    tick(1)
    period(["1", "2"], "with lake 2 ticked")
    tick(0)
    period(["2"], "with lake 2 alone ticked")
    tick(1)
    period([], "with no lake ticked")
    b.evaluate("document.getElementById('count-all').click()")
    period(["1", "2", "3"], "with every lake counted")
    strip = b.evaluate("""(() => { const c = document.getElementById('heatmap');
        return c.dataset.drawn; })()""")
    if strip != "1":
        problems.append("the heat map is not drawn again after a tick")
    b.evaluate("document.getElementById('count-flows').click()")
    period(None, "back to the lakes with flows")
    # The names: the download's title line gives none (its cell is empty),
    # zarvo-hydat's gives one.
    names = b.evaluate("""(() => { const h = Array.from(document.querySelectorAll('#lakes th'),
        (t) => t.textContent); return {named: h.includes('Name'),
        cells: Array.from(document.querySelectorAll('#lakes td.name'), (t) => t.textContent)};
        })()""")
    if names != {"named": True, "cells": ["", "LEVEL LAKE AT THE DAM", ""]}:
        problems.append("the names of the mixed project are %r" % names)
    # Lake 1: both lines, the datum unknown.
    if open_plot(b, 1, problems):
        check_lines(b, 1, ["Flow (m\u00b3/s), left axis", "Water level (m), right axis"],
                    "Flow (m\u00b3/s)", "Level (m)", problems)
        taken = b.evaluate("Array.from(document.querySelectorAll('#plot-1 details.initial li'),"
                           " (li) => li.textContent)")
        if not taken or any("coefficient 6" in t and "250.500 m" not in t for t in taken):
            problems.append("lake 1's coefficient-6 years do not show 250.500 m: %r" % taken)
    # Lake 2: its levels alone, on the one axis, with the datum.
    if open_plot(b, 2, problems):
        labels = b.evaluate("zarvoPlots[2].getLabels()")
        if labels != ["Date", "Level"]:
            problems.append("lake 2, without flows, is plotted with %r" % labels)
        check_lines(b, 2, ["Water level (m above GEODETIC SURVEY OF CANADA DATUM (datum 35)), "
                           "left axis"],
                    "Level (m, GEODETIC SURVEY OF CANADA DATUM)", None, problems)
    # Lake 3: nothing to plot.
    b.evaluate("document.querySelector('button.open[data-lake=\"3\"]').click()")
    if wait_for(b, "document.querySelector('#plot-3 .plot').dataset.drawn === '1'",
                "lake 3's plot row was not filled", problems):
        shown = b.evaluate("document.querySelector('#plot-3 .plot').textContent")
        if "nothing to plot" not in shown or b.evaluate("3 in zarvoPlots"):
            problems.append("lake 3, without flows or levels, shows %r" % shown)


def unnamed_report(zarvo, data, work):
    """The survey's real export 04JD005 (no title line) alone, 1990-1991."""
    wsc = os.path.join(work, "unnamed", "proj", "resrl", "WSC_data")
    os.makedirs(wsc)
    for folder in ("resrl", "level"):
        os.makedirs(os.path.join(work, "unnamed", "proj", folder), exist_ok=True)
    with open(os.path.join(wsc, "lake_rules.csv"), "w", newline="") as f:
        f.write("x,y,sta_no,station,c1,c2,c3,c4,c5,init_elev,datum,depth\r\n"
                "-80.1,43.2,1,04JD005,0,0,0,0,0,1,1,1\r\n")
    shutil.copyfile(os.path.join(data, "wsc", "ecde", "04JD005_Daily_Flow_ts.csv"),
                    os.path.join(wsc, "04JD005_Daily_Flow_ts.csv"))
    run_zarvo(zarvo, wsc, "../../../report", 1990, 1991, work)
    return os.path.join(work, "unnamed", "report")


def check_events(b, inside, problems):
    b.send("Runtime.evaluate", {"expression": "1"})
    for m in b.events:
        method, params = m.get("method"), m.get("params", {})
        if method == "Network.requestWillBeSent":
            url = params["request"]["url"]
            if not (url.startswith(inside) or url.startswith("data:")):
                problems.append("a request outside the report folder: " + url)
        elif method == "Runtime.exceptionThrown":
            details = params["exceptionDetails"]
            problems.append("script error: %s" % details.get("exception", {}).get(
                "description", details.get("text")))
        elif method == "Log.entryAdded" and params["entry"]["level"] == "error":
            problems.append("logged error: %s" % params["entry"].get("text"))
        elif method == "Runtime.consoleAPICalled" and params.get("type") == "error":
            problems.append("console error: %s" % params.get("args"))
    b.events.clear()


def screenshot(b, path):
    b.evaluate("window.scrollTo(0, 0)")
    height = b.evaluate("Math.ceil(document.body.getBoundingClientRect().bottom) + 24")
    shot = b.send("Page.captureScreenshot", {
        "format": "png", "captureBeyondViewport": True,
        "clip": {"x": 0, "y": 0, "width": 1280, "height": height, "scale": 1}})
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(base64.b64decode(shot["data"]))


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    zarvo, example, shots = (os.path.abspath(a) for a in sys.argv[1:])
    chromium = shutil.which("chromium")
    if not chromium:
        print("SKIPPED: the report's browser test needs Chromium (Debian package 'chromium'), "
              "which is not installed")
        sys.exit(SKIPPED)
    problems = []
    png = os.path.join(shots, "coverage_report.png")
    with tempfile.TemporaryDirectory() as work:
        example_dir = example_report(zarvo, example, work)
        century_dir = century_report(zarvo, work)
        levels_dir = levels_report(zarvo, example, work)
        data = os.path.join(os.path.dirname(example), "tests", "data")
        mixed_dir = mixed_report(zarvo, data, work)
        unnamed_dir = unnamed_report(zarvo, data, work)
        profile = os.path.join(work, "profile")
        os.makedirs(profile)
        b = Browser(chromium, profile)
        try:
            target = b.send("Target.createTarget", {"url": "about:blank"})["targetId"]
            b.session = b.send("Target.attachToTarget", {"targetId": target,
                                                         "flatten": True})["sessionId"]
            for domain in ("Page", "Runtime", "Network", "Log"):
                b.send(domain + ".enable")
            b.send("Emulation.setDeviceMetricsOverride",
                   {"width": 1280, "height": 1400, "deviceScaleFactor": 1, "mobile": False})

            open_page(b, os.path.join(example_dir, "index.html"))
            check_common(b, example_dir, ["FIRST EXAMPLE LAKE AT ITS OUTLET",
                                          "SECOND EXAMPLE LAKE AT ITS OUTLET"], problems)
            check_example_plot(b, problems)
            check_provisional_days(b, problems)
            # The heat map's figures on hover.
            b.evaluate("document.getElementById('heatmap').scrollIntoView()")
            box = b.evaluate("""(() => { const r = document.getElementById('heatmap')
                .getBoundingClientRect(); return {x: r.left, y: r.top}; })()""")
            b.send("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": box["x"] + 100,
                                                "y": box["y"] + 70})
            tip = b.evaluate("(() => { const t = document.getElementById('tip');"
                             " return t.hidden ? '' : t.textContent; })()")
            if "days with a value" not in (tip or ""):
                problems.append("no figures on hover over the heat map: %r" % (tip,))
            b.send("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": 0, "y": 0})
            screenshot(b, png)
            check_events(b, "file://" + os.path.realpath(example_dir) + "/", problems)

            open_page(b, os.path.join(levels_dir, "index.html"))
            check_levels(b, problems)
            check_events(b, "file://" + os.path.realpath(levels_dir) + "/", problems)

            open_page(b, os.path.join(mixed_dir, "index.html"))
            check_common(b, mixed_dir, ["LEVEL LAKE AT THE DAM"], problems)
            check_mixed(b, mixed_dir, problems)
            check_events(b, "file://" + os.path.realpath(mixed_dir) + "/", problems)

            open_page(b, os.path.join(unnamed_dir, "index.html"))
            check_common(b, unnamed_dir, [], problems)
            if b.evaluate("document.querySelectorAll('#lakes th').length !== 0 && "
                          "!document.querySelector('#lakes td.name') && !Array.from("
                          "document.querySelectorAll('#lakes th')).some((t) => "
                          "t.textContent === 'Name')") is not True:
                problems.append("a report whose files name no station has a column of names")
            check_events(b, "file://" + os.path.realpath(unnamed_dir) + "/", problems)

            open_page(b, os.path.join(century_dir, "index.html"))
            check_common(b, century_dir, ["LONG RIVER AT THE FIRST LAKE",
                                          "OTHER RIVER NEAR THE SECOND LAKE"], problems)
            if open_plot(b, 2, problems):
                if b.evaluate("zarvoPlots[2].numRows()") != 40543:
                    problems.append("lake 2's plot over 1910-2020 has %r rows, not 40543"
                                    % b.evaluate("zarvoPlots[2].numRows()"))
                check_every_day(b, problems)
            check_events(b, "file://" + os.path.realpath(century_dir) + "/", problems)
        finally:
            b.close()
    print("screenshot of the example's report: " + png)
    for p in problems:
        print("FAIL: " + p)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
