#!/bin/bash
# The page's budgets, measured (the README gives the numbers):
#  - everything the page loads, gzip'd (-9): at most 300 KB (300 000 bytes);
#  - navigation to the first frame in headless chromium, from a server on
#    127.0.0.1, median of 5 fresh loads: at most 500 ms;
#  - the sprite drawers over the flight's frames (render_path_timing) under
#    node against the native build on this machine: wasm SIMD (the SSE2
#    drawer through emscripten's headers) at most 1.5 times native SSE2.
# Builds build-web/ (tools/web.sh) and the native render_path_timing in build/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
site="$root/build-web/site"

"$root/tools/web.sh" >/dev/null
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DDORBO3_BENCH=ON >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target render_path_timing >/dev/null
export NODE_PATH=/usr/share/nodejs
cmake --build "$root/build-web" -j "$(nproc)" --target render_path_timing >/dev/null

verdict() { # value budget
    awk -v v="$1" -v b="$2" 'BEGIN { print (v <= b ? "within" : "OVER") }'
}

total=0
echo "== what the page loads (bytes, gzip -9)"
while IFS= read -r file; do
    size="$(gzip -9c "$file" | wc -c)"
    total=$((total + size))
    printf '  %-24s %7d\n' "${file#"$site"/}" "$size"
done < <(find "$site" -type f | sort)
echo "size: $total bytes gzip'd, budget 300000: $(verdict "$total" 300000)"

echo "== navigation to the first frame"
first="$(/usr/bin/python3 "$root/bench/web_first_frame.py" "$site" 5)"
echo "$first" | head -1
median="$(echo "$first" | sed -n 's/^median_ms=//p')"
echo "first frame: median $median ms, budget 500: $(verdict "$median" 500)"

echo "== the drawers, native and wasm under node (microseconds a frame, best of 15 batches)"
native="$("$root/build/bench/render_path_timing" 20 15)"
wasm="$(cd "$root/build-web" && node --no-experimental-fetch render_path_timing.js 20 15)"
awk '{ print "  native " $0 }' <<<"$native"
awk '{ print "  wasm   " $0 }' <<<"$wasm"
worst="$(awk '
    FNR == 1 { file++ }
    $2 == "sse2" { if (file == 1) native[$1] = $3; else wasm[$1] = $3 }
    END {
        worst = 0
        for (camera in native) if (camera in wasm) {
            ratio = wasm[camera] / native[camera]
            printf "  %-10s wasm SIMD / native SSE2 = %.2f\n", camera, ratio > "/dev/stderr"
            if (ratio > worst) worst = ratio
        }
        printf "%.2f\n", worst
    }' <(echo "$native") <(echo "$wasm"))"
echo "drawer: wasm SIMD at worst $worst times native SSE2, budget 1.5: $(verdict "$worst" 1.5)"
