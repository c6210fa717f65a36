#!/usr/bin/env python3
"""Renders a report page in headless Chromium and checks what a reader sees.

Usage: browser_check.py PAGE --charts ID,... --notes N --shots FOLDER
                        [--chromium PATH]
       browser_check.py --self-test --shots FOLDER [--chromium PATH]

Checks, failing with a message for each fault found:
  - the page loads with no console error, no uncaught exception, no error
    in the browser's log and no request for anything but the page itself;
  - each chart named by --charts is an <svg> with lines or paths, and the
    page holds exactly N notes in place of charts (<p class="note">);
  - no chart text runs outside its chart or onto another text of the same
    chart, and no attribute in a chart holds NaN or Inf;
  - the page does not scroll sideways in a window 800 px wide (wide tables
    scroll inside their own box), nor at 1280 px;
  - a screenshot of the whole page is not blank (many distinct pixel values,
    a fair share of pixels that are not white).
--self-test renders a page built to break every one of these checks and
passes only if each fault is reported, so a check that cannot fail shows.
The screenshot of the page (at 1280 and at 800 px), one per chart and one
of each chart in grey go to --shots (a scratch folder, never the repository). Exits 77 (skipped)
with a message when Chromium is not installed.

Chromium is driven through its DevTools protocol over a pipe (file
descriptors 3 and 4, messages ended by a NUL byte), so nothing listens on
the network and only the standard library is needed.
"""

import argparse
import base64
import json
import os
import pathlib
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

SKIP = 77
TIMEOUT_S = 60


class Browser:
    """A headless Chromium with one page, spoken to over the DevTools pipe."""

    def __init__(self, chromium, profile):
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()
        # Out of the way of 3 and 4 in the child, before they are placed.
        high_r = os_dup_high(to_browser_r)
        high_w = os_dup_high(from_browser_w)
        os.close(to_browser_r)
        os.close(from_browser_w)

        def place_pipe():
            os.dup2(high_r, 3)
            os.dup2(high_w, 4)

        args = [
            chromium, "--headless", "--no-sandbox", "--disable-gpu",
            "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update",
            "--disable-sync", "--hide-scrollbars", "--mute-audio",
            "--user-data-dir=" + profile, "--remote-debugging-pipe",
            "about:blank"
        ]
        self._process = subprocess.Popen(args,
                                         stdin=subprocess.DEVNULL,
                                         stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL,
                                         close_fds=False,
                                         preexec_fn=place_pipe)
        os.close(high_r)
        os.close(high_w)
        self._buffer = b""
        self._next_id = 0
        self.events = []
        target = self.call("Target.createTarget", {"url": "about:blank"})
        attached = self.call("Target.attachToTarget", {
            "targetId": target["targetId"],
            "flatten": True
        })
        self._session = attached["sessionId"]

    def _send(self, message):
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")

    def _receive(self, deadline):
        while b"\0" not in self._buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("no answer from Chromium")
            ready, _, _ = select.select([self._from_browser], [], [], left)
            if ready:
                chunk = os.read(self._from_browser, 1 << 16)
                if not chunk:
                    raise RuntimeError("Chromium closed the pipe")
                self._buffer += chunk
        message, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, params=None, session=True):
        self._next_id += 1
        message = {"id": self._next_id, "method": method,
                   "params": params or {}}
        if session and hasattr(self, "_session"):
            message["sessionId"] = self._session
        self._send(message)
        deadline = time.monotonic() + TIMEOUT_S
        while True:
            reply = self._receive(deadline)
            if reply.get("id") == self._next_id:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply.get("result", {})
            self.events.append(reply)

    def wait_for(self, method):
        deadline = time.monotonic() + TIMEOUT_S
        for event in self.events:
            if event.get("method") == method:
                return
        while True:
            event = self._receive(deadline)
            self.events.append(event)
            if event.get("method") == method:
                return

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", {
            "expression": expression,
            "returnByValue": True
        })
        if "exceptionDetails" in result:
            raise RuntimeError(f"script failed: {result['exceptionDetails']}")
        return result["result"]["value"]

    def screenshot(self, clip):
        result = self.call("Page.captureScreenshot", {
            "format": "png",
            "captureBeyondViewport": True,
            "clip": clip
        })
        return base64.b64decode(result["data"])

    def close(self):
        try:
            self.call("Browser.close", session=False)
        except (RuntimeError, TimeoutError, OSError):
            pass
        try:
            self._process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self._process.kill()
            self._process.wait()
        os.close(self._to_browser)
        os.close(self._from_browser)


def os_dup_high(fd):
    import fcntl
    return fcntl.fcntl(fd, fcntl.F_DUPFD, 10)


def png_pixels(data):
    """Width, height, channels and the unfiltered rows of an 8-bit PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace != 0:
        raise ValueError(f"unexpected PNG layout {header}")
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        row = bytearray(raw[start + 1:start + 1 + stride])
        bpp = channels
        if kind == 1:
            for i in range(bpp, stride):
                row[i] = (row[i] + row[i - bpp]) & 0xFF
        elif kind == 2:
            for i in range(stride):
                row[i] = (row[i] + previous[i]) & 0xFF
        elif kind == 3:
            for i in range(stride):
                left = row[i - bpp] if i >= bpp else 0
                row[i] = (row[i] + ((left + previous[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                a = row[i - bpp] if i >= bpp else 0
                b = previous[i]
                c = previous[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                row[i] = (row[i] + pred) & 0xFF
        rows.append(bytes(row))
        previous = row
    return width, height, channels, rows


def blankness_faults(png):
    width, height, channels, rows = png_pixels(png)
    colours, inked = set(), 0
    for row in rows:
        for x in range(0, width * channels, channels):
            pixel = row[x:x + 3]
            colours.add(pixel)
            if pixel != b"\xff\xff\xff":
                inked += 1
    faults = []
    share = inked / float(width * height)
    if len(colours) < 64:
        faults.append(f"screenshot has only {len(colours)} distinct colours")
    if share < 0.02:
        faults.append(f"screenshot is {100 * (1 - share):.1f} % white")
    return faults, len(colours), share


# Runs in the page: what each chart holds and what looks wrong in it.
INSPECT = r"""
(() => {
  const out = {charts: {}, notes: [], problems: []};
  for (const svg of document.querySelectorAll('svg.chart')) {
    const box = svg.getBoundingClientRect();
    const counts = {};
    for (const el of svg.querySelectorAll('*')) {
      counts[el.tagName] = (counts[el.tagName] || 0) + 1;
      for (const a of el.attributes) {
        if (/nan|inf/i.test(a.value)) {
          out.problems.push(`${svg.id}: ${el.tagName} ${a.name}="${a.value}"`);
        }
      }
    }
    out.charts[svg.id] = {width: box.width, height: box.height, counts};
    const texts = [...svg.querySelectorAll('text')].map(
        t => ({text: t.textContent, r: t.getBoundingClientRect()}));
    for (const t of texts) {
      if (t.r.left < box.left - 0.5 || t.r.right > box.right + 0.5 ||
          t.r.top < box.top - 0.5 || t.r.bottom > box.bottom + 0.5) {
        out.problems.push(`${svg.id}: text "${t.text}" runs outside the chart`);
      }
    }
    // Boxes of text include the font's ascent and descent; 2 px of overlap
    // between them is no overlap of the letters.
    for (let i = 0; i < texts.length; ++i) {
      for (let j = i + 1; j < texts.length; ++j) {
        const a = texts[i].r, b = texts[j].r;
        const dx = Math.min(a.right, b.right) - Math.max(a.left, b.left);
        const dy = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
        if (dx > 2 && dy > 2) {
          out.problems.push(`${svg.id}: "${texts[i].text}" overlaps "${texts[j].text}"`);
        }
      }
    }
  }
  for (const note of document.querySelectorAll('p.note')) {
    out.notes.push(note.textContent);
  }
  out.width = document.documentElement.scrollWidth;
  out.height = document.documentElement.scrollHeight;
  return out;
})()
"""

# Runs in the page: how wide the document is, and the elements that reach
# past the window's right edge without a box of their own that scrolls.
OVERFLOW = r"""
(() => {
  const width = document.documentElement.clientWidth;
  const scrolls = el => {
    for (let p = el.parentElement; p; p = p.parentElement) {
      const x = getComputedStyle(p).overflowX;
      if (x === 'auto' || x === 'scroll' || x === 'hidden') return true;
    }
    return false;
  };
  // The outermost elements that overflow, not each of their descendants.
  const outermost = [], culprits = [];
  for (const el of document.body.querySelectorAll('*')) {
    const r = el.getBoundingClientRect();
    if (r.right <= width + 0.5 || scrolls(el) ||
        outermost.some(o => o.contains(el))) {
      continue;
    }
    outermost.push(el);
    culprits.push(el.tagName.toLowerCase() + (el.id ? '#' + el.id : '') +
                  ` (right edge ${Math.round(r.right)})`);
  }
  return {scroll: document.documentElement.scrollWidth, width, culprits};
})()
"""

NARROW = 800

BOXES = r"""
[...document.querySelectorAll('svg.chart')].map(svg => {
  const r = svg.getBoundingClientRect();
  return {id: svg.id, x: r.left + window.scrollX, y: r.top + window.scrollY,
          width: r.width, height: r.height};
})
"""


def check_page(browser, page, charts, notes, shots):
    faults = []
    url = page.resolve().as_uri()
    for domain in ("Runtime", "Log", "Page", "Network"):
        browser.call(domain + ".enable")
    browser.call("Emulation.setDeviceMetricsOverride", {
        "width": 1280,
        "height": 900,
        "deviceScaleFactor": 1,
        "mobile": False
    })
    browser.call("Page.navigate", {"url": url})
    browser.wait_for("Page.loadEventFired")
    report = browser.evaluate(INSPECT)

    for event in browser.events:
        method, params = event.get("method"), event.get("params", {})
        if method == "Runtime.exceptionThrown":
            faults.append(f"exception: {params['exceptionDetails']}")
        elif method == "Runtime.consoleAPICalled" and params.get("type") in (
                "error", "assert"):
            faults.append(f"console error: {params.get('args')}")
        elif method == "Log.entryAdded" and params["entry"]["level"] == "error":
            faults.append(f"browser log error: {params['entry']['text']}")
        elif method == "Network.requestWillBeSent":
            asked = params["request"]["url"]
            if asked != url and not asked.startswith("data:"):
                faults.append(f"the page asks for {asked}")

    for chart in charts:
        found = report["charts"].get(chart)
        if found is None:
            faults.append(f"chart {chart} is missing")
            continue
        counts = found["counts"]
        if counts.get("line", 0) + counts.get("path", 0) == 0:
            faults.append(f"chart {chart} has no lines or paths")
        if counts.get("text", 0) < 3:
            faults.append(f"chart {chart} has fewer than 3 texts")
        if found["width"] < 600:
            faults.append(f"chart {chart} is only {found['width']} px wide")
    for chart in report["charts"]:
        if chart not in charts:
            faults.append(f"unexpected chart {chart}")
    if len(report["notes"]) != notes:
        faults.append(f"{len(report['notes'])} notes, expected {notes}: "
                      f"{report['notes']}")
    faults.extend(report["problems"])
    if report["width"] > 1280:
        faults.append(f"page is {report['width']} px wide at 1280")

    height = report["height"]
    full = browser.screenshot({
        "x": 0, "y": 0, "width": 1280, "height": height, "scale": 1})
    stem = page.stem
    (shots / f"{stem}.png").write_bytes(full)
    # The blank check decodes a quarter-scale copy: enough pixels to tell a
    # drawn page from an empty one, few enough for plain Python.
    small = browser.screenshot({
        "x": 0, "y": 0, "width": 1280, "height": height, "scale": 0.25})
    blank, colours, share = blankness_faults(small)
    faults.extend(blank)

    browser.call("Emulation.setDeviceMetricsOverride", {
        "width": NARROW,
        "height": 900,
        "deviceScaleFactor": 1,
        "mobile": False
    })
    narrow = browser.evaluate(OVERFLOW)
    if narrow["scroll"] > NARROW:
        faults.append(f"page is {narrow['scroll']} px wide at {NARROW} px: "
                      f"{', '.join(narrow['culprits'])}")
    narrow_height = browser.evaluate("document.documentElement.scrollHeight")
    (shots / f"{stem}-{NARROW}.png").write_bytes(
        browser.screenshot({"x": 0, "y": 0, "width": NARROW,
                            "height": narrow_height, "scale": 1}))
    browser.call("Emulation.setDeviceMetricsOverride", {
        "width": 1280,
        "height": 900,
        "deviceScaleFactor": 1,
        "mobile": False
    })

    boxes = browser.evaluate(BOXES)
    for box in boxes:
        clip = {k: box[k] for k in ("x", "y", "width", "height")}
        clip["scale"] = 1
        (shots / f"{stem}-{box['id']}.png").write_bytes(
            browser.screenshot(clip))
    browser.call("Emulation.setEmulatedMedia", {"media": "print"})
    browser.evaluate("document.documentElement.style.filter='grayscale(1)'")
    for box in browser.evaluate(BOXES):
        clip = {k: box[k] for k in ("x", "y", "width", "height")}
        clip["scale"] = 1
        (shots / f"{stem}-{box['id']}-grey.png").write_bytes(
            browser.screenshot(clip))
    print(f"{page.name}: charts {sorted(report['charts'])}, "
          f"{len(report['notes'])} notes, {colours} colours, "
          f"{100 * share:.1f} % inked; screenshots in {shots}")
    return faults


FAULTY_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"/><title>faulty</title></head><body>
<svg class="chart" id="chart-a" viewBox="0 0 200 100" width="700"
 height="350"><line x1="0" y1="0" x2="NaN" y2="10"/>
<text x="10" y="20">overlap one</text><text x="12" y="22">overlap two</text>
<text x="185" y="60">runs outside</text></svg>
<img src="missing-picture.png" alt=""/>
<script>console.error("deliberate");</script>
<p class="note">an unexpected note</p>
<table><tr><td style="white-space: nowrap">a row far too wide for a narrow
window: a row far too wide for a narrow window: a row far too wide for a
narrow window</td></tr></table>
</body></html>
"""

# What the checks must say about FAULTY_PAGE, checked with charts a and b
# and no notes expected.
FAULTY_PAGE_FAULTS = [
    "console error", "the page asks for", "browser log error",
    "chart chart-b is missing", '"overlap one" overlaps "overlap two"',
    '"runs outside" runs outside the chart', 'x2="NaN"',
    "1 notes, expected 0", "% white", "px wide at 800 px: table"
]


def run(chromium, page, charts, notes, shots):
    profile = tempfile.mkdtemp(prefix="kestrune_chromium_")
    browser = None
    try:
        browser = Browser(chromium, profile)
        return check_page(browser, page, charts, notes, shots)
    finally:
        if browser is not None:
            browser.close()
        shutil.rmtree(profile, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("page", type=pathlib.Path, nargs="?")
    parser.add_argument("--charts", default="")
    parser.add_argument("--notes", type=int, default=0)
    parser.add_argument("--shots", type=pathlib.Path, required=True)
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()

    if not (os.path.isfile(args.chromium) and os.access(args.chromium, os.X_OK)):
        print(f"SKIPPED: Chromium not found at {args.chromium} "
              "(apt-get install chromium); the page was not rendered.")
        return SKIP
    args.shots.mkdir(parents=True, exist_ok=True)

    if args.self_test:
        page = args.shots / "faulty.html"
        page.write_text(FAULTY_PAGE, encoding="utf-8")
        faults = run(args.chromium, page, ["chart-a", "chart-b"], 0,
                     args.shots)
        missed = [f for f in FAULTY_PAGE_FAULTS
                  if not any(f in fault for fault in faults)]
        for fault in faults:
            print("reported as it should be:", fault)
        for fault in missed:
            print("FAILED: the checks did not report:", fault)
        return 1 if missed else 0

    if args.page is None or not args.page.is_file():
        print(f"FAILED: no page at {args.page}")
        return 1
    charts = [c for c in args.charts.split(",") if c]
    faults = run(args.chromium, args.page, charts, args.notes, args.shots)
    for fault in faults:
        print("FAILED:", fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
