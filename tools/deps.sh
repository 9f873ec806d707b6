#!/bin/bash
# Installs the Debian packages that dorbo3 needs: "build" for playing,
# "package" for making its Debian package, "video" for tools/play.sh --video
# and --preview, "web" for the page (tools/web.sh) and its tests, "test" for
# the whole test suite. As root it runs apt-get;
# otherwise it prints the apt-get line to run and fails if anything is missing.
set -euo pipefail

build_packages="cmake g++ make pkg-config libpng-dev libx11-dev libxext-dev libxxf86dga-dev libxxf86vm-dev libxrender-dev libxrandr-dev libxpresent-dev libx11-xcb-dev libxcb-present-dev libpixman-1-dev libwayland-dev libwayland-bin wayland-protocols libdecor-0-dev libdecor-0-plugin-1-cairo"
package_packages="dpkg-dev"
video_packages="ffmpeg webp"
# dpkg-dev: apt-get source, for zlib and libpng built for wasm (tools/web_libs.sh).
web_packages="cmake emscripten binaryen nodejs chromium python3-websocket dpkg-dev googletest"
test_packages="googletest x11-xserver-utils libgtest-dev libbenchmark-dev xvfb xauth xdotool x11-utils imagemagick python3-xlib clang libclang-rt-14-dev llvm valgrind xserver-xorg-core xserver-xorg-video-dummy openbox weston xwayland sway wtype grim lintian desktop-file-utils man-db g++-aarch64-linux-gnu qemu-user-static clang-format shellcheck"

case "${1:-build}" in
build) wanted="$build_packages" ;;
package) wanted="$build_packages $package_packages" ;;
video) wanted="$build_packages $video_packages" ;;
web) wanted="$web_packages" ;;
test) wanted="$build_packages $package_packages $video_packages $web_packages $test_packages" ;;
*)
    echo "deps.sh: unknown package set '$1' (build, package, video, web or test)" >&2
    exit 2
    ;;
esac

missing=""
for package in $wanted; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "dorbo3 needs these packages; install them with:" >&2
    echo "  sudo apt-get install -y$missing" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
# shellcheck disable=SC2086 # one word per package
apt-get install -y -q --no-install-recommends $missing
