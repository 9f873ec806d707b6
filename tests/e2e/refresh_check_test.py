#!/usr/bin/env python3
"""refresh_check.py's verdicts on small present_watch outputs: a checker that
passed a run with a skipped frame or a missed refresh would hide the very
faults the end-to-end tests look for."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "refresh_check.py")
WINDOW = "0x400001"


def completions(mscs, window=WINDOW, skipped=(), start=1):
    """present_watch's lines for pixmaps with serials from START shown at MSCS."""
    return [f"{window} pixmap {'skip' if serial in skipped else 'copy'} {serial} {msc} {msc * 16667}"
            for serial, msc in enumerate(mscs, start)]


def steady(count, first=1000, per=1):
    return [first + i * per for i in range(count)]


# (what, lines, arguments, status, what must be printed)
CASES = [
    ("a steady run", completions(steady(5)), "--frames 5 --per 1",
     0, "5 frames at 5 distinct refreshes, no pauses"),
    ("pauses within the limit, in the order they came", completions([1, 2, 14, 15, 45, 46]),
     "--frames 6 --pauses 2 --per 1", 0, "6 frames at 6 distinct refreshes, 2 pauses: +12 +30"),
    ("completions read in serial order, not in the order written", completions(steady(4))[::-1],
     "--frames 4 --per 1", 0, "4 frames at 4 distinct refreshes"),
    ("a pause more than allowed", completions([1, 2, 14, 15, 45]), "--frames 5 --pauses 1 --per 1",
     1, "frame 4 (serial 4, msc 15) held 30 refreshes until frame 5 (serial 5, msc 45): pause 2 of at most 1"),
    ("two frames on one refresh", completions([1, 2, 2, 3]), "--frames 4 --pauses 3 --per 1",
     1, "frame 2 (serial 2, msc 2) held 0 refreshes until frame 3"),
    ("a frame held one refresh at two per frame", completions([0, 2, 3, 5]), "--frames 4 --pauses 3 --per 2",
     1, "frame 2 (serial 2, msc 2) held 1 refresh until frame 3 (serial 3, msc 3): expected +2"),
    ("holds of either allowed length", completions([0, 2, 5, 7]), "--frames 4 --per 2,3", 0, "no pauses"),
    ("a hold between the allowed ones", completions([0, 1, 3]), "--frames 3 --pauses 1 --per 1,3",
     1, "frame 2 (serial 2, msc 1) held 2 refreshes until frame 3 (serial 3, msc 3): expected +1 or +3"),
    ("a skipped frame at the right refresh", completions(steady(5), skipped={3}), "--frames 5 --per 1",
     1, "frame 3 (serial 3, msc 1002): skipped"),
    ("the first fault in frame order wins", completions([1, 3, 4, 5], skipped={4}), "--frames 4 --per 1",
     1, "frame 1 (serial 1, msc 1) held 2 refreshes"),
    ("a serial completed twice", completions(steady(3)) + completions([1003], start=2), "--frames 4 --per 1",
     1, "frame 3 (serial 2, msc 1003): completed twice"),
    ("a frame short", completions(steady(4)), "--frames 5 --per 1",
     1, "4 frames of the 5 expected, the last serial 4, msc 1003"),
    ("a frame more", completions(steady(6)), "--frames 5 --per 1",
     1, "frame 6 (serial 6, msc 1005): more than the 5 frames expected"),
    ("NotifyMSC completions are not frames", completions(steady(3)) + [f"{WINDOW} msc copy 0 1010 0"],
     "--frames 3 --per 1", 0, "3 frames"),
    ("two windows presented", completions(steady(3)) + completions(steady(2), window="0x600001"),
     "--frames 3 --per 1", 1, "pixmap completions of 2 windows (0x400001 0x600001): name one with --window"),
    ("the window named, in decimal", completions(steady(3)) + completions(steady(2), window="0x600001"),
     f"--frames 2 --per 1 --window {0x600001}", 0, "2 frames at 2 distinct refreshes"),
    ("a window that never presented", completions(steady(3)), "--frames 3 --per 1 --window 0x600001",
     1, "no pixmap completion of window 0x600001"),
    ("nothing presented", [], "--frames 3 --per 1", 1, "no pixmap completion in"),
    ("a line cut short", completions(steady(3)) + [f"{WINDOW} pixmap copy 4"], "--frames 4 --per 1",
     1, ":4: not a present_watch line"),
    ("an unknown mode", [f"{WINDOW} pixmap tear 1 1 1"], "--frames 1 --per 1", 1, ":1: not a present_watch line"),
]


class RefreshCheck(unittest.TestCase):
    def test_verdicts(self):
        with tempfile.TemporaryDirectory() as folder:
            out = os.path.join(folder, "out")
            for what, lines, arguments, status, printed in CASES:
                with self.subTest(what):
                    with open(out, "w") as file:
                        file.writelines(line + "\n" for line in lines)
                    run = subprocess.run([sys.executable, CHECKER, "present", out] + arguments.split(),
                                         capture_output=True, text=True)
                    self.assertEqual(run.returncode, status, run.stdout + run.stderr)
                    self.assertIn(printed, run.stdout if status == 0 else run.stderr)
                    self.assertEqual(len((run.stdout + run.stderr).splitlines()), 1, "not one line")

    def test_wrong_command_lines(self):
        for arguments in ["present", "present out --per 1", "present out --frames 1 --per 0",
                          "present out --frames 1 --per 1,x", "present /nonexistent/out --frames 1 --per 1"]:
            with self.subTest(arguments):
                run = subprocess.run([sys.executable, CHECKER] + arguments.split(), capture_output=True, text=True)
                self.assertEqual(run.returncode, 2, run.stderr)


if __name__ == "__main__":
    unittest.main()
