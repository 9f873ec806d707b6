#!/bin/bash
# Runs shellcheck on every shell script of the project: the tools, the
# tests, the benchmarks, CI and the installed launcher (settings in
# .shellcheckrc).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
mapfile -t scripts < <(find tools tests bench -name '*.sh' -type f | sort)
shellcheck "${scripts[@]}" .ci/run packaging/dorbo3.in
