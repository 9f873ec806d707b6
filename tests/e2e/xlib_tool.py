"""What the end-to-end scripts ask of the X server that xdotool cannot do.

  xlib_tool.py free-gcs WINDOW-ID   free every graphics context of the client
                                    that owns the window, as a hostile client
                                    could: that client's next drawing is refused
  xlib_tool.py cursor-blank         exit 0 when the pointer shows nothing where
                                    it is now (every pixel of the cursor image
                                    transparent), 1 otherwise
  xlib_tool.py pictures WINDOW-ID   print how many RENDER pictures the client
                                    that owns the window holds (X-Resource)
"""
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
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
