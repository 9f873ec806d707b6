"""What the end-to-end scripts ask of the X server that xdotool cannot do.

  xlib_tool.py free-gcs WINDOW-ID   free every graphics context of the client
                                    that owns the window, as a hostile client
                                    could: that client's next drawing is refused
  xlib_tool.py cursor-blank         exit 0 when the pointer shows nothing where
                                    it is now (every pixel of the cursor image
                                    transparent), 1 otherwise
  xlib_tool.py resize-storm WINDOW-ID SECONDS
                                    resizes the window to 320x200, 640x400 and
                                    960x600 in turn, as fast as the server
                                    takes it, for SECONDS
  xlib_tool.py hold-maps            a window manager that never shows a
                                    window: it takes every map request and
                                    maps nothing, printing "ready" once it
                                    holds the screen and "held WINDOW-ID" for
                                    each request, until it is killed
  xlib_tool.py fill-clients         opens connections until the server takes
                                    no more, prints "full", and holds them
                                    until it is killed
  xlib_tool.py pictures WINDOW-ID   print how many RENDER pictures the client
                                    that owns the window holds (X-Resource)
"""
import time

import sys

from Xlib import X, display, error


def free_gcs(window_id):
    shown = display.Display()
    # A client's resources share the top bits of its identifiers; its first
    # few dozen hold its window and graphics contexts. Freeing an identifier
    # as a graphics context fails harmlessly for anything else.
    base = window_id & ~0x1FFFFF
    for xid in range(base, base + 64):
        catch = error.CatchError()
        shown.create_resource_object("gc", xid).free(onerror=catch)
    shown.sync()
    return 0


def cursor_blank():
    shown = display.Display()
    if not shown.has_extension("XFIXES"):
        print("no XFIXES on this server", file=sys.stderr)
        return 2
    shown.xfixes_query_version()
    image = shown.xfixes_get_cursor_image(shown.screen().root)
    visible = sum(1 for pixel in image.cursor_image if pixel >> 24)
    print(f"cursor {image.width}x{image.height}, {visible} visible pixels")
    return 0 if visible == 0 else 1


def resize_storm(window_id, seconds):
    shown = display.Display()
    window = shown.create_resource_object("window", window_id)
    sizes = [(320, 200), (640, 400), (960, 600)]
    end = time.monotonic() + seconds
    turn = 0
    while time.monotonic() < end:
        width, height = sizes[turn % len(sizes)]
        catch = error.CatchError()
        window.configure(width=width, height=height, onerror=catch)
        shown.sync()
        if catch.get_error():
            return 1
        turn += 1
    return 0


def hold_maps():
    shown = display.Display()
    root = shown.screen().root
    catch = error.CatchError()
    root.change_attributes(event_mask=X.SubstructureRedirectMask, onerror=catch)
    shown.sync()
    if catch.get_error():
        print("another window manager holds the screen", file=sys.stderr)
        return 1
    print("ready", flush=True)
    while True:
        event = shown.next_event()
        if event.type == X.MapRequest:
            print(f"held {event.window.id:#x}", flush=True)
        elif event.type == X.ConfigureRequest:
            # Sizes and places are granted as asked; only the map is withheld.
            event.window.configure(x=event.x, y=event.y, width=event.width, height=event.height,
                                   onerror=error.CatchError())


def fill_clients():
    held = []
    while len(held) < 4096:
        try:
            held.append(display.Display())
        except Exception:
            break
    print("full", flush=True)
    while True:
        time.sleep(60)


def pictures(window_id):
    shown = display.Display()
    if not shown.has_extension("X-Resource"):
        print("no X-Resource on this server", file=sys.stderr)
        return 2
    shown.res_query_version(1, 2)
    counts = shown.res_query_client_resources(window_id).types
    print(sum(t.count for t in counts if shown.get_atom_name(t.resource_type) == "PICTURE"))
    return 0


def main(arguments):
    if len(arguments) == 2 and arguments[0] == "free-gcs":
        return free_gcs(int(arguments[1], 0))
    if len(arguments) == 2 and arguments[0] == "pictures":
        return pictures(int(arguments[1], 0))
    if arguments == ["cursor-blank"]:
        return cursor_blank()
    if len(arguments) == 3 and arguments[0] == "resize-storm":
        return resize_storm(int(arguments[1], 0), float(arguments[2]))
    if arguments == ["hold-maps"]:
        return hold_maps()
    if arguments == ["fill-clients"]:
        return fill_clients()
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
