#!/usr/bin/env python3
"""refresh_check.py's verdicts on small refreshes.txt logs of fake_compositor:
the faults a client pacing itself against the refreshes shows are a frame
never on screen and one up twice as long, and the checker must name the
first of them, not pass it or blame the wrong frame."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "refresh_check.py")


def shown(*holds, before=3, last=30):
    """The log of frames 1, 2… shown for HOLDS refreshes each (0: replaced
    unseen), after BEFORE refreshes of no frame, the last held LAST more."""
    ids = [0] * before
    for frame, held in enumerate(holds, 1):
        ids += [frame] * held
    ids += [len(holds) + 1] * last
    return [f"REFRESH {frame}" for frame in ids]


# (what, lines, arguments, status, what must be printed)
CASES = [
    ("one refresh a frame, the last up for the final wait", shown(1, 1, 1, 1), "--frames 5 --allowed 1",
     0, "5 frames at 5 distinct refreshes, no pauses; refreshes:frames 1:4"),
    ("either allowed count", shown(2, 3, 2, 3), "--frames 5 --allowed 2,3", 0, "refreshes:frames 2:2 3:2"),
    ("pauses within the limit", shown(1, 72, 1, 30, 1), "--frames 6 --allowed 1 --pauses 2",
     0, "2 pauses: +72 +30; refreshes:frames 1:3 30:1 72:1"),
    # A client committing on its own clock: one frame twice as long, the
    # next replaced before any refresh took it.
    ("a frame replaced unseen after one held twice", shown(1, 2, 0, 1), "--frames 5 --allowed 1,2",
     1, "frame 3 (never shown: frame 4 replaced it before refresh 7) held 0 refreshes until frame 4 "
        "(refresh 7): expected +1 or +2; refreshes:frames 0:1 1:2 2:1"),
    ("the frame held too long named before the unseen one after it", shown(1, 2, 0, 1), "--frames 5 --allowed 1",
     1, "frame 2 (refresh 5) held 2 refreshes until frame 3"),
    ("the first frame replaced unseen", ["REFRESH 0", "REFRESH 2", "REFRESH 3"], "--frames 3 --allowed 1",
     1, "frame 1 (never shown: frame 2 replaced it before refresh 2) held 0 refreshes"),
    # The demo's black window, replaced by its first frame before any refresh.
    ("the commits before --first are no frames", ["REFRESH 0", "REFRESH 2", "REFRESH 3", "REFRESH 4"],
     "--frames 3 --allowed 1 --first 2", 0, "3 frames at 3 distinct refreshes, no pauses; refreshes:frames 1:2"),
    ("a frame shown shorter than allowed", shown(2, 1, 2), "--frames 4 --allowed 2 --pauses 3",
     1, "frame 2 (refresh 6) held 1 refresh until frame 3 (refresh 7): expected +2"),
    ("one pause more than allowed", shown(1, 12, 1, 30), "--frames 5 --allowed 1 --pauses 1",
     1, "frame 4 (refresh 18) held 30 refreshes until frame 5 (refresh 48): pause 2 of at most 1 (+12 +30)"),
    ("the run ends a frame short", shown(1, 1), "--frames 4 --allowed 1",
     1, "3 frames of the 4 expected, the last refresh 6; refreshes:frames 1:2"),
    ("a frame more than the run has", shown(1, 1, 1), "--frames 3 --allowed 1",
     1, "frame 4 (refresh 7): more than the 3 frames expected"),
    ("an earlier frame back on screen", ["REFRESH 1", "REFRESH 2", "REFRESH 1"], "--frames 2 --allowed 1",
     1, ":3: frame 1 back on screen after frame 2"),
    ("nothing but frame 0", ["REFRESH 0"] * 5, "--frames 1 --allowed 1", 1, "no frame shown in"),
    ("a line that is no refresh", ["REFRESH 0", "REFRESH -1"], "--frames 1 --allowed 1",
     1, ":2: not a refresh line: 'REFRESH -1'"),
]


class RefreshesCheck(unittest.TestCase):
    def test_verdicts(self):
        with tempfile.TemporaryDirectory() as folder:
            log = os.path.join(folder, "refreshes.txt")
            for what, lines, arguments, status, printed in CASES:
                with self.subTest(what):
                    with open(log, "w") as file:
                        file.writelines(line + "\n" for line in lines)
                    run = subprocess.run([sys.executable, CHECKER, "refreshes", log] + arguments.split(),
                                         capture_output=True, text=True)
                    self.assertEqual(run.returncode, status, run.stdout + run.stderr)
                    self.assertIn(printed, run.stdout if status == 0 else run.stderr)
                    self.assertEqual(len((run.stdout + run.stderr).splitlines()), 1, "not one line")

    def test_wrong_command_lines(self):
        for arguments in ["refreshes log --allowed 1", "refreshes log --frames 1",
                          "refreshes log --frames 1 --allowed 0", "refreshes log --frames 1 --allowed 1 --first 0",
                          "refreshes /nonexistent/refreshes.txt --frames 1 --allowed 1"]:
            with self.subTest(arguments):
                run = subprocess.run([sys.executable, CHECKER] + arguments.split(), capture_output=True, text=True)
                self.assertEqual(run.returncode, 2, run.stderr)


if __name__ == "__main__":
    unittest.main()
