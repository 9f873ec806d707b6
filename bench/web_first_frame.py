"""Milliseconds from navigation to the page's first frame in headless
chromium, the site served on 127.0.0.1: N loads with the browser's cache
off, after one load to start the browser's own processes, then their median.
usage: web_first_frame.py SITE [N]"""

import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from devtools import Browser, serve  # noqa: E402


def main():
    site = sys.argv[1]
    loads = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    url, server = serve(site)
    times = []
    browser = Browser(960, 600)
    try:
        browser.call("Network.enable")
        browser.call("Network.setCacheDisabled", cacheDisabled=True)
        for load in range(loads + 1):
            browser.call("Page.navigate", url=url + "index.html?load=%d" % load)
            first = float(browser.wait_for("document.body && document.body.dataset.firstFrame", "the first frame", 60))
            if load:
                times.append(first)
    finally:
        browser.close()
    server.shutdown()
    print("first frame after navigation, ms: %s; median %.0f" % (" ".join("%.0f" % t for t in times),
                                                                 statistics.median(times)))
    print("median_ms=%.0f" % statistics.median(times))


if __name__ == "__main__":
    main()
