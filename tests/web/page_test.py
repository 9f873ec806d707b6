"""The page in headless chromium, served on 127.0.0.1:
  - a picture removed from the site: its line on the page, in the program's words;
  - a browser without WebAssembly, or whose WebAssembly has no SIMD: its
    line on the page, and the demo not loaded;
  - options after '#' as PTC_OPTIONS takes them: "key 150" ends the run
    at the native run's last frame;
  - a key during the flight ends the run as natively: after that camera
    segment, the rock and the splashes;
  - the full screen button, clicked or pressed, is not the demo's key;
  - behind another tab the run holds, and goes on once shown;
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


# What a browser lacks, from before the page's scripts run, and the line it
# gets for it.
LACKING = [
    ("no WebAssembly", "delete window.WebAssembly;",
     "error: this browser cannot run WebAssembly, which the demo is built as"),
    # Every SIMD instruction starts with the prefix byte 0xfd.
    ("WebAssembly without SIMD", """
const validate = WebAssembly.validate;
WebAssembly.validate = function (bytes) {
  const view = ArrayBuffer.isView(bytes) ? new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength)
                                         : new Uint8Array(bytes);
  return !view.includes(0xfd) && validate.call(this, bytes);
};
""", "error: this browser's WebAssembly has no SIMD, which the sprite drawer needs"),
]


def lacking_browsers(browser, url):
    for what, source, want in LACKING:
        script = browser.before_pages(source)
        try:
            browser.call("Page.navigate", url=url + "index.html")
            # Either the failure or the demo's first frame, whichever comes.
            browser.wait_for(RUN + " != '' || " + FRAME + " > 0", "the page to fail or run (%s)" % what, 60)
            line = browser.evaluate("(m => m.hidden ? '' : m.textContent)(document.getElementById('message'))")
            loaded = browser.evaluate("document.querySelector('script[src=\"dorbo3.js\"]') !== null")
            hidden = browser.evaluate("document.getElementById('screen').hidden")
        finally:
            browser.forget(script)
        check(line == want, "%s: the page shows %r" % (what, line))
        check(not loaded and hidden, "%s: the demo is not loaded, the canvas goes" % what)


def options_in_address(browser, url):
    # From another page, so that nothing left of the last run is read as this one's.
    browser.call("Page.navigate", url="about:blank")
    browser.call("Page.navigate", url=url + "index.html#key 150")
    browser.wait_for(RUN + " == 'ended' || " + FRAME + " > 248", "the end of the run or frame 249", 60)
    last, run = browser.evaluate(FRAME), browser.evaluate(RUN)
    check(run == "ended" and last == 248,
          "#key 150 ends the run at the native run's last frame, 248: %s at frame %d" % (run or "running", last))


def key_during_flight(browser, url):
    browser.call("Page.navigate", url=url + "index.html")
    browser.wait_for(FRAME + " >= 10", "frame 10", 60)
    browser.key()
    browser.wait_for(RUN + " == 'ended'", "the end of the run after a key", 60)
    last = browser.evaluate(FRAME)
    # The flight ends after the camera segment (100 frames) the key came
    # in; the rock's 45 frames and the 3 splashes follow.
    check(last % 100 == 48 and last < 948, "a key in the flight ends the run after its segment: %d frames" % last)


def full_screen_button(browser, url):
    browser.call("Page.navigate", url=url + "index.html")
    browser.wait_for(FRAME + " >= 10", "frame 10", 60)
    browser.evaluate("window.dorbo3Clicks = 0;"
                     "document.getElementById('fullscreen').addEventListener('click', () => dorbo3Clicks++)")
    box = browser.evaluate("(b => [b.x + b.width / 2, b.y + b.height / 2])"
                           "(document.getElementById('fullscreen').getBoundingClientRect())")
    # The move shows the button, so that the click is on it and not on the canvas.
    browser.click(*box)
    # Activated from the keyboard, as one who tabbed to it would; a click
    # takes the focus off it, so it is given back each time.
    for key, code, number, text in (("Enter", "Enter", 13, "\r"), (" ", "Space", 32, " ")):
        browser.evaluate("document.getElementById('fullscreen').focus()")
        browser.key(key, code, number, text)
    clicks, at = browser.evaluate("window.dorbo3Clicks"), browser.evaluate(FRAME)
    check(clicks == 3, "the full screen button had a click and two keys: %d clicks on it" % clicks)
    browser.evaluate("document.fullscreenElement ? document.exitFullscreen() : null")
    # Where a key at that frame would have ended the run (as in key_during_flight).
    keyed = (at // 100 + 1) * 100 + 48
    browser.wait_for(RUN + " == 'ended' || " + FRAME + " > %d" % keyed, "the run to end or pass frame %d" % keyed, 60)
    last, run = browser.evaluate(FRAME), browser.evaluate(RUN)
    check(run == "", "the full screen button at frame %d is not the key: the run goes on past %d (%s at frame %d)" % (
        at, keyed, run or "running", last))
    browser.key()
    browser.wait_for(RUN + " == 'ended'", "the end of the run after a key", 60)
    check(browser.evaluate(FRAME) % 100 == 48, "a key after it still ends the run: %d frames" % browser.evaluate(FRAME))


def hidden_tab(browser, url):
    browser.call("Page.navigate", url=url + "index.html")
    browser.wait_for(FRAME + " >= 10", "frame 10", 60)
    tab = browser.cover()
    try:
        browser.wait_for("document.visibilityState == 'hidden'", "the page hidden behind another tab", 10)
        held = browser.evaluate(FRAME)
        time.sleep(2)
        still, run = browser.evaluate(FRAME), browser.evaluate(RUN)
    finally:
        browser.uncover(tab)
    check(still == held and run == "", "behind another tab the run holds: frame %d, then %d 2 s later" % (held, still))
    browser.wait_for("document.visibilityState == 'visible'", "the page shown again", 10)
    browser.wait_for(FRAME + " >= %d" % (held + 30), "30 frames more once shown", 30)
    check(browser.evaluate(RUN) == "", "shown again, the run goes on from frame %d" % held)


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


def expect_shrunk(shot, native, width, height):
    """In a canvas smaller than the picture: the picture shrunk whole to the
    largest fraction that fits, centred on black, as a native window shows
    it; each pixel the one nearest sampling at its centre takes, or one
    beside it (any rounding of the sampling passes, a crop does not)."""
    got_width, got_height, rows = shot
    check((got_width, got_height) == (width, height),
          "%dx%d: the screenshot is %dx%d device pixels" % (width, height, got_width, got_height))
    nw, nh, picture = native
    if width * nh <= height * nw:
        shown_width, shown_height = width, width * nh // nw
    else:
        shown_width, shown_height = height * nw // nh, height
    left, top = (width - shown_width) // 2, (height - shown_height) // 2
    for y in range(height):
        row = rows[y]
        for x in range(width):
            pixel = row[3 * x:3 * x + 3]
            if not (left <= x < left + shown_width and top <= y < top + shown_height):
                if pixel != bytes(3):
                    raise Failure("%dx%d: device pixel (%d, %d) is %s, not black" % (width, height, x, y, pixel.hex()))
                continue
            sx = (2 * (x - left) + 1) * nw // (2 * shown_width)
            sy = (2 * (y - top) + 1) * nh // (2 * shown_height)
            near = [picture[fy][3 * fx:3 * fx + 3]
                    for fy in range(max(sy - 1, 0), min(sy + 2, nh)) for fx in range(max(sx - 1, 0), min(sx + 2, nw))]
            if pixel not in near:
                raise Failure("%dx%d: device pixel (%d, %d) is %s, none of the picture's pixels near (%d, %d)" % (
                    width, height, x, y, pixel.hex(), sx, sy))
    check(True, "%dx%d: the last frame shrunk whole to %dx%d at (%d, %d), black around it" % (
        width, height, shown_width, shown_height, left, top))


def whole_run(browser, url, native):
    browser.scale(1)
    browser.call("Page.navigate", url=url + "index.html")
    browser.wait_for(FRAME + " == 948", "frame 948", 120)
    for scale in (1, 1.5, 2):
        browser.scale(scale)
        # Two animation frames: the resize has been laid out and painted.
        browser.evaluate("new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))")
        expect_frame(browser.screenshot(), native, scale)
    # Smaller than the picture each way, or one way only (a narrow column).
    for width, height in ((213, 600), (160, 90)):
        browser.width, browser.height = width, height
        browser.scale(1)
        browser.evaluate("new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))")
        expect_shrunk(browser.screenshot(), native, width, height)
    browser.width, browser.height = WIDTH, HEIGHT
    browser.scale(1)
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
        lacking_browsers(browser, url)
        options_in_address(browser, url)
        key_during_flight(browser, url)
        full_screen_button(browser, url)
        hidden_tab(browser, url)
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
