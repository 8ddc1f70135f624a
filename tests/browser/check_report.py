#!/usr/bin/env python3
"""Opens the coverage report of the example project in headless Chromium.

usage: check_report.py ZARVO EXAMPLE_DIR SCREENSHOT_DIR

Runs ZARVO with --report on a copy of the example project (EXAMPLE_DIR, the
repository's example/), opens the report's index.html from the file system
in Chromium (Debian's package), driven over the DevTools protocol on a pipe
(--remote-debugging-pipe: commands on fd 3, answers on fd 4, each message
JSON ended by a NUL byte), and checks that:
  - the rendered page holds every station of coverage.csv and the heat map
    (drawn: its cells have colour);
  - a lake's plot opens (its data file is loaded from the report folder and
    drawn);
  - every request the page made is for a file inside the report folder;
  - no script error or error message was logged.
It saves a screenshot in SCREENSHOT_DIR/coverage_report.png and says where.
Where Chromium is not installed it says so and exits 77 (a skip for ctest).
"""
import base64
import csv
import json
import os
import select
import shutil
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


def run_zarvo(zarvo, example, work):
    """The run of scripts/example.sh: the project copied to out/example, the
    report written to out/report."""
    out = os.path.join(work, "out")
    shutil.copytree(example, os.path.join(out, "example"))
    wsc = os.path.join("out", "example", "proj", "resrl", "WSC_data")
    p = subprocess.run([zarvo, "-C", wsc, "--recorded", "--first-year", "2004", "--last-year",
                        "2005", "--table", "1", "--report", "../../../../report", "-q"],
                       cwd=work, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    if p.returncode != 0:
        sys.exit("zarvo ended with status %d: %s" % (p.returncode, p.stderr.decode()))
    return os.path.join(out, "report")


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
    with tempfile.TemporaryDirectory() as work:
        report = run_zarvo(zarvo, example, work)
        with open(os.path.join(report, "coverage.csv"), newline="") as f:
            stations = sorted({row["station"] for row in csv.DictReader(f)})
        if not stations:
            problems.append("coverage.csv holds no lake")
        page = os.path.join(report, "index.html")
        inside = "file://" + os.path.realpath(report) + "/"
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
            b.send("Page.navigate", {"url": "file://" + os.path.realpath(page)})
            b.wait_event("Page.loadEventFired")
            text = b.evaluate("document.body.innerText")
            for s in stations:
                if s not in text:
                    problems.append("the page does not show station " + s)
            heat = b.evaluate("""(() => {
                const c = document.getElementById('heatmap');
                if (!c || c.dataset.drawn !== '1') return null;
                const g = c.getContext('2d'), d = g.getImageData(0, 0, c.width, c.height).data;
                let coloured = 0;
                for (let i = 0; i < d.length; i += 4)
                  if (d[i + 3] > 0 && !(d[i] > 240 && d[i + 1] > 240 && d[i + 2] > 240)) ++coloured;
                return {w: c.width, h: c.height, coloured: coloured};
            })()""")
            if not heat or heat["w"] == 0 or heat["coloured"] < 100:
                problems.append("the heat map is not drawn: %r" % (heat,))
            # Open the first lake's plot: its points come from the report folder.
            b.evaluate("document.querySelector('button.open').click()")
            drawn = False
            for _ in range(100):
                if b.evaluate("!!document.querySelector('.plot[data-drawn=\"1\"]')"):
                    drawn = True
                    break
                time.sleep(0.05)
            if not drawn:
                problems.append("the first lake's plot was not drawn")
            # The heat map's figures on hover.
            b.send("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": 0, "y": 0})
            box = b.evaluate("""(() => { const r = document.getElementById('heatmap')
                .getBoundingClientRect(); return {x: r.left, y: r.top}; })()""")
            b.evaluate("document.getElementById('heatmap').scrollIntoView()")
            box = b.evaluate("""(() => { const r = document.getElementById('heatmap')
                .getBoundingClientRect(); return {x: r.left, y: r.top}; })()""")
            b.send("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": box["x"] + 100,
                                                "y": box["y"] + 30})
            tip = b.evaluate("(() => { const t = document.getElementById('tip');"
                             " return t.hidden ? '' : t.textContent; })()")
            if "days with a value" not in (tip or ""):
                problems.append("no figures on hover over the heat map: %r" % (tip,))
            b.evaluate("window.scrollTo(0, 0)")
            # The whole page, as tall as its content.
            height = b.evaluate("Math.ceil(document.body.getBoundingClientRect().bottom) + 24")
            shot = b.send("Page.captureScreenshot", {
                "format": "png", "captureBeyondViewport": True,
                "clip": {"x": 0, "y": 0, "width": 1280, "height": height, "scale": 1}})
            os.makedirs(shots, exist_ok=True)
            png = os.path.join(shots, "coverage_report.png")
            with open(png, "wb") as f:
                f.write(base64.b64decode(shot["data"]))
            # Every event so far: requests, exceptions, log entries.
            b.send("Runtime.evaluate", {"expression": "1"})
            for m in b.events:
                method, params = m.get("method"), m.get("params", {})
                if method == "Network.requestWillBeSent":
                    url = params["request"]["url"]
                    if not url.startswith(inside):
                        problems.append("a request outside the report folder: " + url)
                elif method == "Runtime.exceptionThrown":
                    details = params["exceptionDetails"]
                    problems.append("script error: %s" % details.get("exception", {}).get(
                        "description", details.get("text")))
                elif method == "Log.entryAdded" and params["entry"]["level"] == "error":
                    problems.append("logged error: %s" % params["entry"].get("text"))
                elif method == "Runtime.consoleAPICalled" and params.get("type") == "error":
                    problems.append("console error: %s" % params.get("args"))
        finally:
            b.close()
    print("screenshot of the example's report: " + png)
    print("stations on the page: " + ", ".join(stations))
    for p in problems:
        print("FAIL: " + p)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
