#!/usr/bin/env python3
"""Whether a run's frames reached the screen at the refreshes they should.

    refresh_check.py present OUT --frames N --pauses P --per R [--window ID]
    refresh_check.py refreshes FILE --frames N --allowed R [--pauses P] [--first ID]

OUT is what present_watch wrote. The frames are the window's pixmap
completions in serial order (the one window that has any, or the one ID
names); frame 1 is the first. Each frame is held on the screen from its
refresh to the next frame's. It passes when there are exactly N frames,
none was skipped, and every frame but the last is held for R refreshes,
except at most P held longer (the run's own pauses). R may be a set, "2,3",
where a frame may be held for any of them; a pause is then a hold longer
than the largest.

FILE is the refreshes.txt fake_compositor --refresh wrote: a line a refresh,
"REFRESH ID", ID the commit with a buffer on screen then (0 before any).
Frame 1 is commit ID --first (1), frame K the one K - 1 after it; the
commits before it (the demo's black window before its first frame) are
no frames. A frame a later one replaced before any refresh showed it was
never shown, and fails.
--allowed is --per's set by another name: the refreshes a frame was shown
for. The line, pass or fail, ends with how many frames were shown for how
many refreshes (the last frame, up for the final wait, not counted).

Prints a one-line summary and exits 0, or prints the first frame that is
wrong and what was seen of it and exits 1; 2 for a wrong command line or an
OUT that cannot be read.

Each input kind is a reader that turns its file into the frames in the order
shown, each with the refresh it was first shown at and anything the input
itself says is wrong with it; the timing is checked the same for all.
"""
import argparse
import collections
import sys

Frame = collections.namedtuple("Frame", "name refresh fault")

PRESENT_MODES = ("copy", "flip", "skip", "suboptimal")


class Failure(Exception):
    pass


def read_present(path, args):
    """present_watch's lines: WINDOW KIND MODE SERIAL MSC UST."""
    by_window = collections.defaultdict(list)
    with open(path, encoding="ascii", errors="replace") as lines:
        for number, line in enumerate(lines, 1):
            fields = line.split()
            try:
                window, kind, mode, serial, msc, _ust = fields
                window, serial, msc = int(window, 0), int(serial), int(msc)
                if mode not in PRESENT_MODES:
                    raise ValueError(mode)
            except ValueError:
                raise Failure(f"{path}:{number}: not a present_watch line: {line.strip()!r}") from None
            if kind == "pixmap":
                by_window[window].append((serial, msc, mode))
    if args.window is not None:
        window = int(args.window, 0)
        if window not in by_window:
            raise Failure(f"no pixmap completion of window {args.window} in {path}")
    elif len(by_window) == 1:
        (window,) = by_window
    elif not by_window:
        raise Failure(f"no pixmap completion in {path}")
    else:
        listed = " ".join(hex(w) for w in sorted(by_window))
        raise Failure(f"pixmap completions of {len(by_window)} windows ({listed}): name one with --window")

    frames = []
    seen = set()
    for serial, msc, mode in sorted(by_window[window]):
        fault = None
        if mode == "skip":
            fault = "skipped"
        elif serial in seen:
            fault = "completed twice"
        seen.add(serial)
        frames.append(Frame(f"serial {serial}, msc {msc}", msc, fault))
    return frames


def read_refreshes(path, args):
    """fake_compositor's refreshes.txt: REFRESH ID, one line a refresh."""
    frames = []
    with open(path, encoding="ascii", errors="replace") as lines:
        for number, line in enumerate(lines, 1):
            try:
                word, shown = line.split()
                shown = int(shown)
                if word != "REFRESH" or shown < 0:
                    raise ValueError(line)
            except ValueError:
                raise Failure(f"{path}:{number}: not a refresh line: {line.strip()!r}") from None
            shown = max(shown - args.first + 1, 0)
            if shown < len(frames):
                raise Failure(f"{path}:{number}: frame {shown} back on screen after frame {len(frames)}")
            # The frames replaced unseen take the refresh of the one that
            # replaced them: each was shown for none, a hold no set allows,
            # and checked after the hold of the frame before, which may be
            # wrong first.
            for _ in range(len(frames) + 1, shown):
                frames.append(Frame(f"never shown: frame {shown} replaced it before refresh {number}", number,
                                    None))
            if shown > len(frames):
                frames.append(Frame(f"refresh {number}", number, None))
    if not frames:
        raise Failure(f"no frame shown in {path}")
    return frames


def histogram(frames):
    """How many frames were shown for how many refreshes, the last frame left out."""
    counts = collections.Counter(b.refresh - a.refresh for a, b in zip(frames, frames[1:]))
    return "refreshes:frames " + " ".join(f"{held}:{counts[held]}" for held in sorted(counts))


def check(frames, count, pauses, allowed):
    """The summary line, or Failure naming the first frame held wrong."""
    held = []  # the refreshes of each hold longer than allowed: the pauses
    for number, frame in enumerate(frames, 1):
        if frame.fault:
            raise Failure(f"frame {number} ({frame.name}): {frame.fault}")
        if number > count:
            raise Failure(f"frame {number} ({frame.name}): more than the {count} frames expected")
        if number == 1:
            continue
        previous = frames[number - 2]
        hold = frame.refresh - previous.refresh
        if hold in allowed:
            continue
        what = (f"frame {number - 1} ({previous.name}) held {plural(hold, 'refresh', 'refreshes')}"
                f" until frame {number} ({frame.name})")
        if hold < max(allowed):
            raise Failure(f"{what}: expected {describe(allowed)}")
        held.append(hold)
        if len(held) > pauses:
            raise Failure(f"{what}: pause {len(held)} of at most {pauses} (" +
                          " ".join(f"+{h}" for h in held) + ")")
    if len(frames) < count:
        last = f", the last {frames[-1].name}" if frames else ""
        raise Failure(f"{len(frames)} frames of the {count} expected{last}")
    distinct = len({frame.refresh for frame in frames})
    summary = f"{len(frames)} frames at {distinct} distinct refreshes"
    if held:
        return f"{summary}, {plural(len(held), 'pause', 'pauses')}: " + " ".join(f"+{h}" for h in held)
    return f"{summary}, no pauses"


def plural(number, one, many):
    return f"{number} {one if number == 1 else many}"


def describe(allowed):
    return " or ".join(f"+{r}" for r in sorted(allowed))


def refreshes(text):
    try:
        values = {int(part) for part in text.split(",")}
    except ValueError:
        raise argparse.ArgumentTypeError(f"not refreshes: {text!r}") from None
    if min(values) < 1:
        raise argparse.ArgumentTypeError(f"a frame is held for one refresh at least: {text!r}")
    return values


def first_commit(text):
    try:
        first = int(text)
    except ValueError:
        first = 0
    if first < 1:
        raise argparse.ArgumentTypeError(f"not a commit: {text!r}")
    return first


def main():
    common = argparse.ArgumentParser(add_help=False)
    common.add_argument("--frames", type=int, required=True, help="frames the run shows")
    common.add_argument("--pauses", type=int, default=0, help="holds longer than allowed, at most")
    common.add_argument("--per", type=refreshes, required=True, help="refreshes a frame is held: R or R,R...")
    parser = argparse.ArgumentParser(description="Checks at which refreshes a run's frames were shown.")
    inputs = parser.add_subparsers(dest="input", required=True)
    present = inputs.add_parser("present", parents=[common], help="present_watch's output")
    present.add_argument("out")
    present.add_argument("--window", help="the window, where several presented")
    present.set_defaults(read=read_present)
    counted = inputs.add_parser("refreshes", help="fake_compositor's refreshes.txt")
    counted.add_argument("out", metavar="FILE")
    counted.add_argument("--frames", type=int, required=True, help="frames the run shows")
    counted.add_argument("--allowed", dest="per", type=refreshes, required=True,
                         help="refreshes a frame is shown for: R or R,R...")
    counted.add_argument("--pauses", type=int, default=0, help="frames shown longer than allowed, at most")
    counted.add_argument("--first", type=first_commit, default=1, help="the commit that is frame 1")
    counted.set_defaults(read=read_refreshes, tell=histogram)
    args = parser.parse_args()

    tell = getattr(args, "tell", None)
    try:
        frames = args.read(args.out, args)
        try:
            line = check(frames, args.frames, args.pauses, args.per)
        except Failure as failure:
            if not tell:
                raise
            raise Failure(f"{failure}; {tell(frames)}") from None
        print(f"{line}; {tell(frames)}" if tell else line)
    except OSError as error:
        print(f"refresh_check: {error}", file=sys.stderr)
        return 2
    except Failure as failure:
        print(f"refresh_check: {failure}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
