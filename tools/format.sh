#!/bin/bash
# Formats the C++ sources as .clang-format says. With --check it changes
# nothing and fails, naming each line that is formatted otherwise (the test
# command runs it so).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
mapfile -t sources < <(find src platform tests bench fuzz tools \( -name '*.cpp' -o -name '*.h' \) -type f | sort)
case "${1:-}" in
--check) clang-format --dry-run --Werror "${sources[@]}" ;;
"") clang-format -i "${sources[@]}" ;;
*)
    echo "usage: tools/format.sh [--check]" >&2
    exit 2
    ;;
esac
