#!/usr/bin/env python3
"""How many of a run's frames were shown for the wrong number of refreshes.

    beat_count.py refreshes FILE --frames N --allowed R [--pauses P] [--first ID]
    beat_count.py present OUT --frames N --allowed R [--pauses P] [--window ID]
    beat_count.py samples OUT --frames N --allowed R [--pauses P]
    beat_count.py agree SAMPLES PRESENT --frames N

The first three read what tests/e2e/refresh_check.py reads (FILE, OUT) or
what bench/refresh_sampler wrote (OUT), with refresh_check's own readers,
and print one line: "0 wrong", or "17 wrong (0:8 2:9)", how many frames
were shown for how many refreshes where that was wrong. refresh_check stops
at the first such frame; a measurement wants them all. A frame never shown
counts as shown for 0 refreshes, as do frames of the N that never came.
The P longest holds beyond the largest of R are the run's own pauses, and
the last frame, up until the run ends, is no hold at all: neither counts.
Lines starting "note:" may follow, on what the input itself says is off.

refresh_sampler's frames are its draws on the window, in the server's
order: the last N draws are the frames (those before are the window's own
black). A refresh it did not read is taken to show what the one before did,
and noted.

"agree" compares, frame by frame, the refresh the sampler saw each frame
first at with the one present_watch says it was presented at, and prints
how many agree.

Exits 0; 1 where an input cannot be read as one run; 2 on a wrong command
line.
"""
import argparse
import collections
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import refresh_check  # noqa: E402  (found beside the tests, not installed)

Failure = refresh_check.Failure


def count_wrong(frames, count, pauses, allowed):
    """(wrong, {hold: frames}) over the frames but the last, pauses left out."""
    holds = [(b.refresh - a.refresh, a.fault) for a, b in zip(frames, frames[1:])]
    # Frames that never came were never shown.
    holds += [(0, "never came")] * max(count - len(frames), 0)
    longer = sorted((hold for hold, fault in holds if not fault and hold > max(allowed)), reverse=True)
    paused = collections.Counter(longer[:pauses])
    wrong = collections.Counter()
    for hold, fault in holds:
        if not fault and hold in allowed:
            continue
        if not fault and paused[hold]:
            paused[hold] -= 1
            continue
        wrong[hold] += 1
    return sum(wrong.values()), wrong


def cell(wrong, by_hold):
    if not wrong:
        return "0 wrong"
    return f"{wrong} wrong (" + " ".join(f"{hold}:{by_hold[hold]}" for hold in sorted(by_hold)) + ")"


def read_samples(path, frames):
    """The sampler's lines as (first MSC, refreshes.txt lines, notes)."""
    samples = []
    with open(path, encoding="ascii", errors="replace") as lines:
        for number, line in enumerate(lines, 1):
            try:
                msc, picture, draws = line.split()
                samples.append((int(msc), picture, int(draws)))
            except ValueError:
                raise Failure(f"{path}:{number}: not a sampler line: {line.strip()!r}") from None
    if not samples:
        raise Failure(f"no refresh read in {path}")
    last = max(draws for _, _, draws in samples)
    if last < frames:
        raise Failure(f"{path}: {last} draws on the window, fewer than the {frames} frames")
    before = last - frames
    notes = []
    lines = []
    unread = changed = 0
    previous = None
    first = samples[0][0]
    for msc, picture, draws in samples:
        if msc < first + len(lines):
            raise Failure(f"{path}: refresh {msc} read after refresh {first + len(lines) - 1}")
        shown = max(draws - before, 0)
        while msc > first + len(lines):
            unread += 1
            lines.append(lines[-1])
        lines.append(f"REFRESH {shown}\n")
        if previous and previous[1] == draws and previous[0] != picture:
            changed += 1
        previous = (picture, draws)
    if unread:
        notes.append(f"{unread} refreshes not read in time, taken to show the frame before")
    if changed:
        notes.append(f"{changed} refreshes whose picture changed with no draw on the window")
    return first, lines, notes


def sampled_frames(path, args):
    """The sampler's run as refresh_check's frames, through its reader."""
    first, lines, notes = read_samples(path, args.frames)
    with tempfile.NamedTemporaryFile("w", suffix=".refreshes", encoding="ascii") as made:
        made.writelines(lines)
        made.flush()
        args.first = 1
        frames = refresh_check.read_refreshes(made.name, args)
    # Refresh K of the made file is the sampler's MSC first + K - 1.
    frames = [frame._replace(refresh=frame.refresh + first - 1) for frame in frames]
    return frames, notes


def main():
    parser = argparse.ArgumentParser(description="Counts a run's frames shown for the wrong number of refreshes.")
    inputs = parser.add_subparsers(dest="input", required=True)
    for name in ("refreshes", "present", "samples"):
        one = inputs.add_parser(name)
        one.add_argument("out", metavar="FILE")
        one.add_argument("--frames", type=int, required=True)
        one.add_argument("--allowed", type=refresh_check.refreshes, required=True)
        one.add_argument("--pauses", type=int, default=0)
        if name == "refreshes":
            one.add_argument("--first", type=refresh_check.first_commit, default=1)
        if name == "present":
            one.add_argument("--window")
    agree = inputs.add_parser("agree")
    agree.add_argument("samples")
    agree.add_argument("present")
    agree.add_argument("--frames", type=int, required=True)
    args = parser.parse_args()

    try:
        notes = []
        if args.input == "agree":
            sampled, _ = sampled_frames(args.samples, args)
            args.window = None
            presented = refresh_check.read_present(args.present, args)
            if len(presented) != args.frames:
                raise Failure(f"{len(presented)} frames presented, not {args.frames}")
            offsets = collections.Counter(s.refresh - p.refresh for s, p in zip(sampled, presented))
            same = offsets.pop(0, 0)
            line = f"{same} of {args.frames} frames seen at the refresh they were presented at"
            if offsets:
                line += " (others: " + " ".join(f"{o:+d}:{n}" for o, n in sorted(offsets.items())) + ")"
            print(line)
            return 0
        if args.input == "refreshes":
            frames = refresh_check.read_refreshes(args.out, args)
        elif args.input == "present":
            frames = refresh_check.read_present(args.out, args)
        else:
            frames, notes = sampled_frames(args.out, args)
        if len(frames) > args.frames:
            notes.append(f"{len(frames)} frames shown, more than the {args.frames} of a run")
        print(cell(*count_wrong(frames[: args.frames], args.frames, args.pauses, args.allowed)))
        for note in notes:
            print(f"note: {note}")
    except OSError as error:
        print(f"beat_count: {error}", file=sys.stderr)
        return 1
    except Failure as failure:
        print(f"beat_count: {failure}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
