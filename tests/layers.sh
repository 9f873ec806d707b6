#!/bin/bash
# The demo sees the platform only through its face. Checks that the demo's
# targets are given two include folders, src/ and the platform's include/,
# that no demo file includes an X11, Wayland, libdecor, pixman, libpng or
# zlib header or a platform internal, and that with those folders the
# internals cannot be found while the face can.
#   layers.sh SOURCE_DIR COMPILER INCLUDE_DIR...
set -u
source_dir="$1"
compiler="$2"
shift 2
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
flags=()
for list in "$@"; do
    # CMake hands each target's folders as one ;-separated list.
    IFS=';' read -ra dirs <<<"$list"
    for dir in "${dirs[@]}"; do
        case "$dir" in
        "$source_dir/src" | "$source_dir/platform/include") ;;
        *) fail "the demo's targets are given $dir, which is neither src/ nor the platform's include/" ;;
        esac
        flags+=("-I$dir")
    done
done

face='platform/(console|surface|format|palette|error|image|file)\.h'
for file in "$source_dir"/src/*.cpp "$source_dir"/src/*.h; do
    while IFS= read -r line; do
        case "$line" in
        *'<X11/'* | *'<pixman'* | *'<png'* | *'<zlib'* | *'<sys/shm'* | *'<wayland'* | *'<libdecor'* | *'-client.h'*)
            fail "$(basename "$file") includes a library the platform keeps to itself: $line"
            ;;
        *'"'*)
            header="$(sed -E 's/.*"([^"]+)".*/\1/' <<<"$line")"
            if ! [[ "$header" =~ ^$face$ ]] && [ ! -f "$source_dir/src/$header" ] ||
               [[ "$header" == */* && ! "$header" =~ ^$face$ ]]; then
                fail "$(basename "$file") includes $header, which is neither the demo's own nor the platform's face"
            fi
            ;;
        esac
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include' "$file")
done

probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
compiles() {
    printf '#include %s\nint main() { return 0; }\n' "$1" > "$probe/probe.cpp"
    "$compiler" -std=c++17 -fsyntax-only "${flags[@]}" "$probe/probe.cpp" 2>/dev/null
}
for header in '"platform/console.h"' '"platform/image.h"' '"sprite.h"' '"scenes.h"'; do
    compiles "$header" || fail "the demo's include folders do not reach $header"
done
for header in '"output.h"' '"platform/output.h"' '"x11/window.h"' '"platform/x11/window.h"' \
              '"wayland/window.h"' '"platform/wayland/window.h"' '"xdg-shell-client.h"' '<libdecor.h>' \
              '"pixels/convert.h"' '"platform/pixels/scale.h"' '"pages.h"' '"options.h"' '<pixman.h>'; do
    compiles "$header" && fail "the demo's include folders reach the platform internal $header"
done
[ "$failures" -eq 0 ] || exit 1
echo "the demo sees the platform through its face only"
