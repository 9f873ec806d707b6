#!/bin/bash
# The page's budgets, measured (the README gives the numbers):
#  - everything the page loads, gzip'd (-9): at most 300 KB (300 000 bytes);
#  - navigation to the first frame in headless chromium, from a server on
#    127.0.0.1, median of 9 loads with the cache off: at most 500 ms;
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
first="$(/usr/bin/python3 "$root/bench/web_first_frame.py" "$site" 9)"
echo "$first" | head -1
median="$(echo "$first" | sed -n 's/^median_ms=//p')"
echo "first frame: median $median ms, budget 500: $(verdict "$median" 500)"

echo "== the drawers, native and wasm under node (microseconds a frame)"
# Three rounds, native and wasm in turn, each the best of 15 batches; the
# best of each side's rounds, so that a busy moment spoils neither alone.
native="" wasm=""
for _ in 1 2 3; do
    native+="$("$root/build/bench/render_path_timing" 20 15)"$'\n'
    wasm+="$(cd "$root/build-web" && node --no-experimental-fetch render_path_timing.js 20 15)"$'\n'
done
worst="$(awk '
    FNR == 1 { file++ }
    $2 ~ /^(scalar|sse2)$/ {
        key = $1 " " $2
        if (file == 1) { if (!(key in native) || $3 < native[key]) native[key] = $3 }
        else if (!(key in wasm) || $3 < wasm[key]) wasm[key] = $3
    }
    END {
        worst = 0
        for (key in native) if (key in wasm) {
            ratio = wasm[key] / native[key]
            printf "  %-18s native %6.1f  wasm %6.1f  ratio %.2f\n", key, native[key], wasm[key], ratio > "/dev/stderr"
            if (key ~ / sse2$/ && ratio > worst) worst = ratio
        }
        printf "%.2f\n", worst
    }' <(echo "$native") <(echo "$wasm"))"
echo "drawer: wasm SIMD at worst $worst times native SSE2, budget 1.5: $(verdict "$worst" 1.5)"
