#!/bin/bash
# Builds the page into build-web/site/ (installing what is missing, like the
# other commands): index.html and what it loads, a static folder that any
# static host serves as it is. Also builds, in build-web/, dorbo3.js (the
# whole run under node) and, with --tests, the renderer's tests for wasm.
#   tools/web.sh [--tests]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-web"

# Without --tests, the tests are neither built nor switched off.
settings=()
targets=(--target site dorbo3)
if [ "${1:-}" = "--tests" ]; then
    settings=(-DDORBO3_TESTS=ON)
    targets=()
fi

"$root/tools/deps.sh" web
"$root/tools/web_libs.sh" "$build"
# Debian's emcc finds acorn only there.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDORBO3_WERROR=ON "${settings[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
echo "The page is in $build/site/"
