#!/bin/bash
# Installs what is missing, builds, and makes the Debian package:
#   tools/package.sh        writes build-package/dorbo3_VERSION_ARCH.deb
# Install it with:  sudo apt install ./build-package/dorbo3_*.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-package"

"$root/tools/deps.sh" package
# The package needs the program alone: no tests, no GoogleTest.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDORBO3_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/dorbo3_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/dorbo3_*.deb
