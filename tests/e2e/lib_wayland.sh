# shellcheck shell=bash
# Uses lib.sh's work and helpers.
# shellcheck disable=SC2154
# Sourced by the Wayland scripts after lib.sh: one starter for each
# compositor (weston, sway, the tests' own), headless, on a private runtime
# folder; each compositor joins lib.sh's list of started processes. The
# program runs on them as a Wayland client only (DISPLAY unset), unless
# weston is asked for Xwayland.

unset DISPLAY WAYLAND_DISPLAY

# runtime_folder NAME: a private XDG_RUNTIME_DIR for the compositor NAME,
# exported.
runtime_folder() {
    export XDG_RUNTIME_DIR="$work/runtime-$1"
    mkdir -m 0700 "$XDG_RUNTIME_DIR"
}

# start_weston NAME [WESTON-ARGS...]: weston's headless backend drawing with
# pixman (screenshots need both that and --debug), never idle, on the socket
# NAME of a private runtime folder; exports XDG_RUNTIME_DIR and
# WAYLAND_DISPLAY, leaves its PID in $compositor_pid. With --xwayland among
# the arguments it waits for the display of its Xwayland too and exports
# DISPLAY.
start_weston() {
    local name="$1"
    shift
    runtime_folder "$name"
    local log="$work/weston-$name.log"
    # No fading in, no window animations: a screenshot shows what was committed.
    printf '[shell]\nstartup-animation=none\nanimation=none\nclose-animation=none\n' >"$work/weston.ini"
    weston --config="$work/weston.ini" --backend=headless-backend.so --use-pixman --idle-time=0 --debug \
        --socket="$name" --log="$log" "$@" >"$work/weston-$name.out" 2>&1 &
    compositor_pid=$!
    started "$compositor_pid"
    export WAYLAND_DISPLAY="$name"
    wait_for_file "$XDG_RUNTIME_DIR/$name" ||
        fail "weston $* did not start: $(cat "$work/weston-$name.out" "$log")"
    [[ " $* " == *" --xwayland "* ]] || return 0
    local number=""
    for _ in $(seq 200); do
        number="$(sed -n 's/.*xserver listening on display :\([0-9]*\).*/\1/p' "$log" 2>/dev/null)"
        [ -n "$number" ] && break
        kill -0 "$compositor_pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$number" ] || fail "weston $* started no Xwayland: $(cat "$work/weston-$name.out" "$log")"
    export DISPLAY=":$number"
}

# stop_compositor: stops the compositor started last, and waits for it.
stop_compositor() {
    stop "$compositor_pid"
}

# start_sway NAME [CONFIG-LINE...]: sway's headless backend with one
# 1280×800 output, run as nobody (sway refuses root) in a runtime folder that
# user owns; its seat has no keyboard until wtype makes one. Exports
# XDG_RUNTIME_DIR, WAYLAND_DISPLAY and SWAYSOCK, leaves its PID in
# $compositor_pid.
start_sway() {
    local name="$1" line
    shift
    runtime_folder "$name"
    chmod 0755 "$work"
    chown nobody:nogroup "$XDG_RUNTIME_DIR"
    {
        echo "xwayland disable"
        echo "output HEADLESS-1 mode 1280x800"
        for line in "$@"; do echo "$line"; done
    } >"$work/sway-$name.conf"
    chmod 0644 "$work/sway-$name.conf"
    env -i PATH="$PATH" HOME="$XDG_RUNTIME_DIR" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
        WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        setpriv --reuid=nobody --regid=nogroup --clear-groups sway -c "$work/sway-$name.conf" \
        >"$work/sway-$name.log" 2>&1 &
    compositor_pid=$!
    started "$compositor_pid"
    # sway names its socket itself, in its own runtime folder.
    local socket=""
    for _ in $(seq 100); do
        SWAYSOCK="$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock 2>/dev/null | head -n 1)"
        socket="$(cd "$XDG_RUNTIME_DIR" && ls wayland-? 2>/dev/null | head -n 1)"
        [ -n "$socket" ] && [ -n "$SWAYSOCK" ] && break
        sleep 0.1
    done
    [ -n "$socket" ] && [ -n "$SWAYSOCK" ] || fail "sway did not start: $(cat "$work/sway-$name.log")"
    export WAYLAND_DISPLAY="$socket" SWAYSOCK
}

# start_fake NAME [FAKE-ARGS...]: the tests' own compositor
# (fake_compositor) on the socket NAME of a private runtime folder,
# recording into $work/fake-NAME ($fake); exports XDG_RUNTIME_DIR and
# WAYLAND_DISPLAY, leaves its PID in $compositor_pid. It ends when its
# client leaves.
start_fake() {
    local name="$1"
    shift
    runtime_folder "$name"
    fake="$work/fake-$name"
    mkdir "$fake"
    "$helpers/fake_compositor" --socket "$name" --record "$fake" "$@" >"$fake/out" 2>&1 &
    compositor_pid=$!
    started "$compositor_pid"
    export WAYLAND_DISPLAY="$name"
    wait_for_file "$XDG_RUNTIME_DIR/$name" || fail "fake_compositor $* did not start: $(cat "$fake/out")"
}

# screenshot OUT.png: the whole output of the compositor started last.
screenshot() {
    if [ -n "${SWAYSOCK:-}" ]; then
        grim "$1"
        return
    fi
    local folder="$work/shots"
    rm -rf "$folder"
    mkdir -p "$folder"
    (cd "$folder" && XDG_PICTURES_DIR="$folder" timeout 10 weston-screenshooter) >/dev/null 2>&1 || return 1
    mv "$folder"/*.png "$1" 2>/dev/null
}

# find_until [--black-around] FACTOR FRAME.png...: screenshots until one
# shows one of the frames at FACTOR (find_picture), for a few seconds: the
# compositor shows a frame only at its next repaint. Prints what it found.
find_until() {
    local flags=()
    if [ "$1" = --black-around ]; then
        flags=(--black-around)
        shift
    fi
    for _ in $(seq 20); do
        if screenshot "$work/shot.png" &&
            "$helpers/find_picture" "${flags[@]}" "$work/shot.png" "$@" 2>"$work/find"; then
            return 0
        fi
        sleep 0.3
    done
    cat "$work/find" >&2
    return 1
}

# start_wayland_run NAME OPTIONS [present_frames ARGS...]: present_frames on
# the compositor, recording into $work/rec, in the background as $pid, with
# DISPLAY unset; returns once its first frame is recorded.
start_wayland_run() {
    local name="$1" options="$2"
    shift 2
    rm -rf "$work/rec"
    RUNNER="env -u DISPLAY" start_frames "$options;record $work/rec" "$@"
    wait_for_file "$work/rec/000001.png" || fail "$name: no frame recorded: $(cat "$work/err")"
}
