#!/bin/bash
# The web stage of the test command: the page built (tools/web.sh), the
# renderer's tests for wasm under node (every drawer against the
# reference), the whole run in wasm under node recording the same 948
# frames as the native NATIVE program (and the same with "key 150"), then
# the page in headless chromium (tests/web/page_test.py).
#   tests/web/run.sh NATIVE
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
native="$(realpath "$1")"
build="$root/build-web"

for tool in emcc node chromium; do
    if ! command -v "$tool" >/dev/null; then
        echo "  skipped: the web page's tests: $tool is not installed (tools/deps.sh web)"
        exit 0
    fi
done

"$root/tools/web.sh" --tests
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
"$root/tools/skipped.sh" "$build"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The same run natively and in wasm, from data/, recording every frame.
same_frames() {
    local options="$1" want="$2"
    (cd "$root/data" && PTC_OPTIONS="headless;$options;record $work/native" "$native")
    (cd "$root/data" && PTC_OPTIONS="headless;$options;record $work/wasm" node --no-experimental-fetch "$build/dorbo3.js")
    local frames
    frames="$(find "$work/wasm" -name '*.png' | wc -l)"
    if [ "$frames" -ne "$want" ]; then
        echo "FAIL - wasm under node (${options:-the whole run}) recorded $frames frames, not $want" >&2
        exit 1
    fi
    if ! diff -r "$work/native" "$work/wasm" >/dev/null; then
        echo "FAIL - wasm under node (${options:-the whole run}): frames differ from the native run's: $(diff -rq "$work/native" "$work/wasm" | head -1)" >&2
        exit 1
    fi
    echo "ok - wasm under node (${options:-the whole run}): the native run's $want frames, byte for byte"
}
same_frames "" 948
cp "$work/native/000948.png" "$work/last_frame.png"
rm -rf "$work/native" "$work/wasm"
same_frames "key 150" 248

# A missing picture, in the program's words and status.
mkdir "$work/data"
cp "$root/data"/* "$work/data/"
rm "$work/data/rock.png"
if (cd "$work/data" && PTC_OPTIONS=headless node --no-experimental-fetch "$build/dorbo3.js" 2>"$work/stderr"); then
    echo "FAIL - wasm under node ran without rock.png" >&2
    exit 1
fi
if [ "$(cat "$work/stderr")" != "error: Titan error - File does not exist" ]; then
    echo "FAIL - wasm under node without rock.png said: $(cat "$work/stderr")" >&2
    exit 1
fi
echo "ok - wasm under node without rock.png: error: Titan error - File does not exist"

/usr/bin/python3 "$root/tests/web/page_test.py" "$build/site" "$work/last_frame.png"
