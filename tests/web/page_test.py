"""The page in headless chromium, served on 127.0.0.1:
  - a picture removed from the site: its line on the page, in the program's words;
  - a key during the flight ends the run as natively: after that camera
    segment, the rock and the splashes;
  - the whole run's last frame at device scales 1, 1.5 and 2 (a resize each
    time): the native frame exactly, in whole blocks, centred on black;
  - the final wait is idle: no timers, no animation frames;
  - a key then ends the run.
usage: page_test.py SITE NATIVE_LAST_FRAME.png"""

import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools import Browser, Failure, read_png, serve  # noqa: E402

# A window leaving black on every side at each scale.
WIDTH, HEIGHT = 700, 450

# Counts what the page asks to be woken by, from before its own scripts run.
COUNTERS = """
window.dorbo3Wakeups = 0;
for (const name of ["requestAnimationFrame", "setTimeout", "setInterval"]) {
  const original = window[name];
  window[name] = function (...args) { window.dorbo3Wakeups++; return original.apply(this, args); };
}
"""

FRAME = "Number(document.getElementById('screen').dataset.frame)"
RUN = "document.body.dataset.run || ''"


def check(condition, what):
    if not condition:
        raise Failure(what)
    print("ok -", what)


def removed_picture(browser, site):
    copy = tempfile.mkdtemp(prefix="dorbo3-site-")
    try:
        shutil.copytree(site, copy, dirs_exist_ok=True)
        os.remove(os.path.join(copy, "data", "coat.png"))
        url, server = serve(copy)
        browser.call("Page.navigate", url=url + "index.html")
        line = browser.wait_for("(m => m.hidden ? '' : m.textContent)(document.getElementById('message'))",
                                "the line of a missing picture", 60)
        server.shutdown()
    finally:
        shutil.rmtree(copy)
    check(line == "error: Titan error - File does not exist", "a removed picture shows its line: %r" % line)
    check(browser.evaluate("document.getElementById('screen').hidden"), "the canvas goes with the failure")


def key_during_flight(browser, url):
    browser.call("Page.navigate", url=url + "index.html")
    browser.wait_for(FRAME + " >= 10", "frame 10", 60)
    browser.key()
    browser.wait_for(RUN + " == 'ended'", "the end of the run after a key", 60)
    last = browser.evaluate(FRAME)
    # The flight ends after the camera segment (100 frames) the key came
    # in; the rock's 45 frames and the 3 splashes follow.
    check(last % 100 == 48 and last < 948, "a key in the flight ends the run after its segment: %d frames" % last)


def expect_frame(shot, native, scale):
    width, height, rows = shot
    check((width, height) == (round(WIDTH * scale), round(HEIGHT * scale)),
          "scale %g: the screenshot is %dx%d device pixels" % (scale, width, height))
    nw, nh, picture = native
    factor = max(1, min(width // nw, height // nh))
    left, top = (width - nw * factor) // 2, (height - nh * factor) // 2
    black = bytes(3)
    for y in range(height):
        row = rows[y]
        inside = top <= y < top + nh * factor
        if inside:
            source = picture[(y - top) // factor]
            want = bytearray(black * left)
            for x in range(nw):
                want += source[3 * x:3 * x + 3] * factor
            want += black * (width - left - nw * factor)
        else:
            want = black * width
        if row != bytes(want):
            x = next(i for i in range(len(row)) if row[i] != want[i]) // 3
            raise Failure("scale %g: device pixel (%d, %d) is %s, not %s (frame at %d, %d by %d)" % (
                scale, x, y, row[3 * x:3 * x + 3].hex(), bytes(want[3 * x:3 * x + 3]).hex(), left, top, factor))
    check(True, "scale %g: the last frame in %dx%d blocks at (%d, %d), black around it" % (
        scale, factor, factor, left, top))


def whole_run(browser, url, native):
    browser.scale(1)
    browser.call("Page.navigate", url=url + "index.html")
    browser.wait_for(FRAME + " == 948", "frame 948", 120)
    for scale in (1, 1.5, 2):
        browser.scale(scale)
        # Two animation frames: the resize has been laid out and painted.
        browser.evaluate("new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))")
        expect_frame(browser.screenshot(), native, scale)
    browser.call("Performance.enable")
    before = browser.evaluate("window.dorbo3Wakeups")
    metrics = {m["name"]: m["value"] for m in browser.call("Performance.getMetrics")["metrics"]}
    time.sleep(2)
    after = browser.evaluate("window.dorbo3Wakeups")
    later = {m["name"]: m["value"] for m in browser.call("Performance.getMetrics")["metrics"]}
    script = later["ScriptDuration"] - metrics["ScriptDuration"]
    check(after == before and browser.evaluate(FRAME) == 948 and browser.evaluate(RUN) == "",
          "the final wait asks for no timers and no animation frames (script ran %.1f ms in 2 s)" % (script * 1000))
    browser.key()
    browser.wait_for(RUN + " == 'ended'", "the end of the run after the final key", 30)
    check(browser.evaluate("document.getElementById('screen').hidden"), "the key ends the run: the canvas goes")


def main():
    site, native_frame = sys.argv[1], sys.argv[2]
    native = read_png(open(native_frame, "rb").read())
    url, server = serve(site)
    browser = Browser(WIDTH, HEIGHT)
    try:
        browser.call("Page.enable")
        browser.call("Page.addScriptToEvaluateOnNewDocument", source=COUNTERS)
        browser.scale(1)
        removed_picture(browser, site)
        key_during_flight(browser, url)
        whole_run(browser, url, native)
    except Failure as failure:
        print("FAIL -", failure)
        return 1
    finally:
        browser.close()
        server.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main())
