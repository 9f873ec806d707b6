#!/bin/bash
# The one error line, wherever standard error leads and whatever the user
# typed: a closed pipe on standard error still ends an error with status 1
# (not SIGPIPE), and text echoed from the user never carries a raw control
# character to the terminal.
source "$(dirname "$0")/lib.sh"
need_data
# A shell that ignores SIGPIPE passes that on to its children, which would
# hide the fault: the program is started with the signal's default action.
env --default-signal=PIPE true 2>/dev/null || skip "env has no --default-signal"

mkdir -p "$work/held" "$work/empty"
: >"$work/held/000001.png"
: >"$work/a file"

# Standard error a pipe whose reader is gone: writing to it fails with EPIPE
# (and raises SIGPIPE) at once, with no race against a reader closing.
mkfifo "$work/pipe"
# shellcheck disable=SC2094 # a reader and a writer of one FIFO, on purpose
exec 3<>"$work/pipe" 4>"$work/pipe"
exec 3<&-

# Errors of each stage: the options, the record folder, the pictures (before
# the first frame) and cam.cor (after the images, before the flight).
errors=(
    "$data" "headless;fps x"
    "$data" "headless;record $work/held"
    "$data" "headless;record $work/a file"
    "$work/empty" "headless"
)
for ((i = 0; i < ${#errors[@]}; i += 2)); do
    dir="${errors[i]}" options="${errors[i + 1]}"
    status=0
    data="$dir" demo "$options" timeout 120 env --default-signal=PIPE >/dev/null 2>&4 || status=$?
    [ "$status" -eq 1 ] || fail "'$options' in $dir, stderr a closed pipe: status $status, want 1"
    # The same error, told on a readable stderr, is one line.
    status=0
    data="$dir" demo "$options" timeout 120 >/dev/null 2>"$work/err" || status=$?
    [ "$status" -eq 1 ] && [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q '^error: ' "$work/err" ||
        fail "'$options' in $dir: status $status, want one error line: $(cat "$work/err")"
done
exec 4>&-

# A terminal's escape sequence (colour red), a carriage return, a DEL and a
# newline inside a value: shown as escapes, on one line, nothing else raw.
esc=$'\e' cr=$'\r' del=$'\x7f'
# source | PTC_OPTIONS or the home option file | what the message shows
cases=(
    env "headless;scale ${esc}[31m2" "error: option 'scale \\x1b[31m2': scale is a whole number from 1 to 16, or auto"
    env "headless;fps 6${cr}0${del}" "error: option 'fps 6\\r0\\x7f': fps is a whole number from 0 to 1000"
    file "headless"$'\n'"key 1${esc}]0;title${esc}\\" "error: option 'key 1\\x1b]0;title\\x1b\\': key is a whole number, 0 or more"
    env "headless;record $work/held" "error: record folder $work/held already holds frame files; record into an empty or new one"
)
mkdir "$work/held${esc}[2J"
: >"$work/held${esc}[2J/000001.png"
cases+=(env "headless;record $work/held${esc}[2J"
    "error: record folder $work/held\\x1b[2J already holds frame files; record into an empty or new one")
for ((i = 0; i < ${#cases[@]}; i += 3)); do
    rm -f "$HOME/.ptc.conf"
    if [ "${cases[i]}" = file ]; then
        printf '%s\n' "${cases[i + 1]}" >"$HOME/.ptc.conf"
        run=("" env -u PTC_OPTIONS)
    else
        run=("${cases[i + 1]}")
    fi
    status=0
    demo "${run[0]}" timeout 120 "${run[@]:1}" >/dev/null 2>"$work/err" || status=$?
    [ "$status" -eq 1 ] || fail "case $((i / 3 + 1)): status $status, want 1"
    [ "$(cat "$work/err")" = "${cases[i + 2]}" ] ||
        fail "case $((i / 3 + 1)): the message is $(od -c "$work/err" | head -n 4), want ${cases[i + 2]}"
    # Nothing but printable text and the line's end.
    ! LC_ALL=C grep -q '[[:cntrl:]]' "$work/err" || fail "case $((i / 3 + 1)): a raw control character reached stderr"
done
rm -f "$HOME/.ptc.conf"
echo PASS
