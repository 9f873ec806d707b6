#!/usr/bin/env python3
"""Whether the title drawn above a window's content shows whole.

    title_bar.py SCREENSHOT.png X Y W

X, Y and W place the picture in the screenshot (find_picture's output). The
window's content is the picture and the black beside it on its top row; the
title bar is the band of one colour right above it. In the bar, the ink of
a column is how far its brightest pixel is from the bar's colour, and runs
of inked columns apart by a gap are the title and the buttons after it. A
title that a decoration fades out where it nears the buttons is as bright
in its last letter as in its first only when it is whole. Prints what it
found; exits 0 where the title is whole, 1 where not, 2 where no title bar
was found.
"""
import subprocess
import sys

INK = 24        # from the bar's colour: a letter's pixel, not noise
GAP = 10        # inkless columns that part the title from a button
FADED = 0.8     # the last letter's ink against the first's, at the least
LETTER = 8      # columns of a letter


def pixels(path):
    size = subprocess.run(["convert", path, "-format", "%w %h", "info:"], check=True,
                          capture_output=True, text=True).stdout.split()
    width, height = int(size[0]), int(size[1])
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
    return width, height, raw


def main():
    path, x, y, w = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    width, height, raw = pixels(path)

    def at(px, py):
        i = (py * width + px) * 3
        return tuple(raw[i:i + 3])

    left, right = x, x + w  # the content, black beside the picture included
    while left > 0 and at(left - 1, y) == (0, 0, 0):
        left -= 1
    while right < width and at(right, y) == (0, 0, 0):
        right += 1
    if y < 2:
        print("no title bar above the window")
        return 2
    bar = at(left + 1, y - 1)
    top = y - 1
    while top > 0 and y - top < 60 and at(left + 1, top - 1) == bar:
        top -= 1
    if y - top < 10:
        print(f"no title bar above the window: {y - top} rows of its colour")
        return 2

    ink = [max(max(abs(a - b) for a, b in zip(at(c, r), bar)) for r in range(top, y))
           for c in range(left, right)]
    runs, start, last = [], None, None
    for c, value in enumerate(ink):
        if value < INK:
            continue
        if start is not None and c - last > GAP:
            runs.append((start, last))
            start = None
        if start is None:
            start = c
        last = c
    if start is not None:
        runs.append((start, last))
    if len(runs) < 2:
        print(f"no title beside buttons in the bar: {len(runs)} runs of ink")
        return 2

    first, end = runs[0]
    head = max(ink[first:first + LETTER])
    tail = max(ink[max(first, end + 1 - LETTER):end + 1])
    found = (f"title at {left + first}-{left + end} of a {right - left}-pixel window, "
             f"ink {head} at its start and {tail} at its end")
    print(found)
    return 0 if tail >= FADED * head else 1


if __name__ == "__main__":
    sys.exit(main())
