#!/bin/bash
# skipped.sh BUILD_DIR: after a ctest run there, names every test that was
# skipped and why: the reason a unit test gave GTEST_SKIP, or the "skip:"
# line of an end-to-end script. ctest itself lists them without a reason.
set -euo pipefail
log="$1/Testing/Temporary/LastTest.log"
[ -f "$log" ] || exit 0
awk '
    /^[0-9]+\/[0-9]+ Testing: / {
        name = $0
        sub(/^[0-9]+\/[0-9]+ Testing: /, "", name)
        sub(/  # GetParam.*/, "", name)
        reason = ""
        reason_next = 0
        next
    }
    reason_next { reason = $0; reason_next = 0; next }
    /: Skipped$/ && reason == "" { reason_next = 1; next }
    /^skip: / && reason == "" { reason = substr($0, 7) }
    / end time: / && name != "" {
        if (reason != "")
            print "  skipped: " name ": " reason
        name = ""
    }
' "$log"
