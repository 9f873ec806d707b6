#!/bin/bash
# Installs what is missing, checks the sources' format and the scripts
# (shellcheck), builds with warnings as errors, and runs every test: the
# release build (benchmarks compiled, not run) with the end-to-end tests,
# then the page (the demo in wasm under node and in headless chromium),
# then the renderer's tests cross-built for arm64 and run under qemu, then
# the same suite under ASan + UBSan, then each fuzz target for a bounded
# time (DORBO3_FUZZ_SECONDS, default 30). After each suite it names the
# tests that were skipped, and why.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"

"$root/tools/deps.sh" test

echo "== format and scripts"
"$root/tools/format.sh" --check
"$root/tools/shellcheck.sh"

echo "== release build and tests"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DDORBO3_TESTS=ON -DDORBO3_BENCH=ON \
    -DDORBO3_WERROR=ON >/dev/null
cmake --build "$root/build" -j "$jobs"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"
"$root/tools/skipped.sh" "$root/build"

echo "== the page: wasm under node, then in headless chromium"
# The same frames as the native run above, the renderer's tests built for
# wasm, and the page itself (tests/web/run.sh).
"$root/tests/web/run.sh" "$root/build/dorbo3"

echo "== arm64 renderer under qemu"
# The renderer and its tests alone, cross-built, so that the NEON drawer is
# held to the same reference frames as the others.
cmake -S "$root" -B "$root/build-arm64" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64.cmake" \
    -DDORBO3_RENDERER_ONLY=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build-arm64" -j "$jobs"
ctest --test-dir "$root/build-arm64" --output-on-failure -j "$jobs"
"$root/tools/skipped.sh" "$root/build-arm64"

echo "== ASan + UBSan build with clang, and tests"
# The second compiler: every change is compiled by GCC above and by clang
# here, benchmarks included, each with warnings as errors.
cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DDORBO3_TESTS=ON -DDORBO3_SANITIZE=ON \
    -DDORBO3_BENCH=ON -DDORBO3_WERROR=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$root/build-asan" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0" \
    ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs"
"$root/tools/skipped.sh" "$root/build-asan"

echo "== fuzzing"
"$root/tools/fuzz.sh" "${DORBO3_FUZZ_SECONDS:-30}"
