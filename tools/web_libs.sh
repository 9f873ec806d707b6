#!/bin/bash
# Builds zlib and libpng for WebAssembly from Debian's own source packages,
# into build-web/libs/ (include/ and lib/), for the page's image layer.
# Emscripten's ports would download them; the sources Debian ships are the
# ones the native build links, patches included. Nothing is built twice: a
# finished build-web/libs/ is kept. As root, a missing deb-src entry for
# the main suite is added; otherwise the line to add is printed.
#   tools/web_libs.sh [BUILD_DIR]      (default build-web)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$root/build-web}")"
libs="$build/libs"
sources="$build/sources"

die() {
    echo "web_libs.sh: $*" >&2
    exit 1
}

[ -f "$libs/lib/libpng16.a" ] && [ -f "$libs/lib/libz.a" ] && exit 0
command -v emcc >/dev/null || die "emcc is missing (tools/deps.sh web installs emscripten)"
# Debian's emcc finds acorn only there.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

# The main suite's sources only: the security suite's newer versions may
# name source files its mirror does not hold.
source_list=/etc/apt/sources.list.d/dorbo3-web-sources.sources
have_sources() {
    apt-get source --print-uris -q zlib >/dev/null 2>&1 && apt-get source --print-uris -q libpng1.6 >/dev/null 2>&1
}
if ! have_sources; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "web_libs.sh needs Debian's source packages; as root, add $source_list:" >&2
        printf '  Types: deb-src\n  URIs: http://deb.debian.org/debian\n  Suites: bookworm\n  Components: main\n  Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' >&2
        echo "then run apt-get update" >&2
        exit 1
    fi
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' >"$source_list"
    apt-get update -q >/dev/null
    have_sources || die "apt-get source cannot find zlib and libpng1.6 even with $source_list"
fi

rm -rf "$sources"
mkdir -p "$sources"
for package in zlib libpng1.6; do
    (cd "$sources" && apt-get source -q "$package" >/dev/null 2>&1) || die "apt-get source $package failed"
done
zlib_dir="$(find "$sources" -maxdepth 1 -type d -name 'zlib-*' | head -1)"
png_dir="$(find "$sources" -maxdepth 1 -type d -name 'libpng1.6-*' | head -1)"
[ -d "$zlib_dir" ] && [ -d "$png_dir" ] || die "the unpacked sources are not where expected in $sources"

rm -rf "$libs.partial"
mkdir -p "$libs.partial/include" "$libs.partial/lib" "$build/objects/zlib" "$build/objects/png"
flags=(-O2 -ffp-contract=off)

# zlib: without HAVE_UNISTD_H, lseek is used undeclared, an error in clang.
for name in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees \
    uncompr zutil; do
    emcc "${flags[@]}" -DHAVE_UNISTD_H -c "$zlib_dir/$name.c" -o "$build/objects/zlib/$name.o"
done
emar rcs "$libs.partial/lib/libz.a" "$build/objects/zlib"/*.o
cp "$zlib_dir/zlib.h" "$zlib_dir/zconf.h" "$libs.partial/include/"

# libpng with its stock configuration, as Debian builds it.
cp "$png_dir/scripts/pnglibconf.h.prebuilt" "$png_dir/pnglibconf.h"
for name in png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans pngwio pngwrite \
    pngwtran pngwutil; do
    emcc "${flags[@]}" -I"$zlib_dir" -c "$png_dir/$name.c" -o "$build/objects/png/$name.o"
done
emar rcs "$libs.partial/lib/libpng16.a" "$build/objects/png"/*.o
cp "$png_dir/png.h" "$png_dir/pngconf.h" "$png_dir/pnglibconf.h" "$libs.partial/include/"

rm -rf "$libs"
mv "$libs.partial" "$libs"
echo "web_libs.sh: zlib $(basename "$zlib_dir") and libpng $(basename "$png_dir") built into $libs"
