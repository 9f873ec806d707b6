#!/bin/bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each one
# for a bounded time: tools/fuzz.sh [SECONDS per target, default 30] [TARGET...].
# Fails on the first finding; the input that shows it is left in
# build-fuzz/artifacts/. New inputs found along the way go to
# build-fuzz/corpus/<target>/; the seeds in fuzz/corpus/ are only read.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
seconds="${1:-30}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(raster renderer png campath)
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDORBO3_FUZZ=ON -DDORBO3_TESTS=OFF -DDORBO3_WERROR=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "$(nproc)"

mkdir -p "$build/artifacts"
for target in "${targets[@]}"; do
    echo "== fuzzing $target for ${seconds}s"
    mkdir -p "$build/corpus/$target"
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$build/fuzz/${target}_fuzz" "$build/corpus/$target" "$root/fuzz/corpus/$target" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$target-"
done
