#!/bin/bash
# Installs what is missing, builds, and plays the demo from data/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

"$root/tools/deps.sh" build
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target dorbo3

cd "$root/data"
exec "$root/build/dorbo3"
