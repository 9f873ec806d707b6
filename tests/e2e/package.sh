#!/bin/bash
# The Debian package and the plain install. cpack -G DEB builds the package;
# its control data, its file list and lintian are checked; unpacked with
# dpkg -x, its launcher plays the whole run headless from an unrelated
# folder, finds its own program and data, passes the environment and the
# exit status through and makes a relative record folder the caller's; its
# desktop entry validates and starts the launcher with the menu's options;
# its manual page renders without a warning. A plain cmake --install, with a
# prefix and with DESTDIR, puts the same files but the Debian documents.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
need cpack dpkg-deb dpkg-shlibdeps lintian desktop-file-validate man readelf
build="${DORBO3_BUILD_DIR:?}"
source_dir="${DORBO3_SOURCE_DIR:?}"

# What an install holds, below its prefix: "path mode" a line, sorted.
installed_files() {
    {
        echo "bin/dorbo3 755"
        echo "libexec/dorbo3/dorbo3 755"
        echo "share/applications/dorbo3.desktop 644"
        for file in "$source_dir"/data/*.png "$source_dir"/data/cam.cor; do
            echo "share/dorbo3/${file##*/} 644"
        done
        for size in 48 128 256; do
            echo "share/icons/hicolor/${size}x${size}/apps/dorbo3.png 644"
        done
        echo "share/man/man6/dorbo3.6.gz 644"
    } | sort
}
[ "$(ls "$source_dir"/data/*.png | wc -l)" -eq 13 ] || fail "data/ does not hold the thirteen pictures"
files_under() { (cd "$1" && find . ! -type d -printf '%P %m\n' | sort); }

# The options every description of them names, in --help and the manual.
options=(headless record key fps scale "scale auto" fullscreen)

# ---- The package.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; }
debs=("$work"/pkg/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made ${#debs[@]} packages: ${debs[*]}"
deb="${debs[0]}"
version="$(dpkg-deb -f "$deb" Version)"
[ "$(dpkg-deb -f "$deb" Package)" = dorbo3 ] || fail "package name $(dpkg-deb -f "$deb" Package)"
[ "${deb##*/}" = "dorbo3_${version}_$(dpkg --print-architecture).deb" ] || fail "package file name ${deb##*/}"

# The whole file list: the install under /usr and the Debian documents,
# owned by root, with nothing made or left by the build.
{
    installed_files | sed 's|^|usr/|'
    echo "usr/share/doc/dorbo3/changelog.gz 644"
    echo "usr/share/doc/dorbo3/copyright 644"
} | sort >"$work/want"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $2, $6 }' >"$work/listing"
awk '$1 != "root/root"' "$work/listing" | grep . && fail "files not owned by root: see above"
dpkg-deb -x "$deb" "$work/root"
files_under "$work/root" >"$work/got"
diff "$work/want" "$work/got" >&2 || fail "the package's files differ from the list (< wanted, > packaged)"
# Nothing in it names the build or staging folders: the launcher and the
# manual page are made for /usr, not for where cpack staged them. A
# sanitized build's program is the exception: its sanitizer keeps the path
# of every source it instruments, the protocol code generated in the build
# folder among them, to name them in its reports.
searched=("$work/root")
if grep -qx 'DORBO3_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
    mapfile -t searched < <(find "$work/root" -type f ! -path "$work/root/usr/libexec/dorbo3/dorbo3")
fi
if grep -rlF -e "$build" -e _CPack_Packages "${searched[@]}" ||
    zcat "$work/root/usr/share/man/man6/dorbo3.6.gz" | grep -F -e "$build" -e _CPack_Packages; then
    fail "the package names the build folder"
fi

# Its dependencies are exactly the packages of the program's shared
# libraries, as dpkg-shlibdeps found them.
owner() {
    local path candidate
    for path in "$1" "$(readlink -f "$1")"; do
        for candidate in "$path" "${path#/usr}" "/usr$path"; do
            dpkg -S "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1 | grep . && return 0
        done
    done
    return 1
}
program="$work/root/usr/libexec/dorbo3/dorbo3"
readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' >"$work/needed"
[ -s "$work/needed" ] || fail "the program needs no shared library?"
: >"$work/owners"
while read -r soname; do
    path="$(ldd "$program" | awk -v s="$soname" '$1 == s { print $3 }')"
    [ -n "$path" ] || fail "ldd does not find $soname"
    owner "$path" >>"$work/owners" || fail "no package owns $path ($soname)"
done <"$work/needed"
sort -u -o "$work/owners" "$work/owners"
dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/[ (].*//' | sort -u >"$work/depends"
diff "$work/owners" "$work/depends" >&2 ||
    fail "Depends is not the shared libraries' packages (< owner of a needed library, > in Depends)"

lintian "$deb" >"$work/lintian" 2>&1
grep -v "running with root privileges" "$work/lintian" >&2
grep -q "^E:" "$work/lintian" && fail "lintian reports errors"

# ---- The unpacked launcher, the real program: the whole run, from an
# unrelated folder, recording into a folder relative to it.
find "$work/root" -printf '%P %s %T@\n' | sort >"$work/before"
mkdir "$work/elsewhere"
(cd "$work/elsewhere" && PTC_OPTIONS="headless;record frames" "$work/root/usr/bin/dorbo3") >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 0 ] || fail "the unpacked launcher ended with $status: $(cat "$work/err")"
[ ! -s "$work/err" ] || fail "the run wrote to stderr: $(cat "$work/err")"
frames=$(find "$work/elsewhere/frames" -name '??????.png' 2>/dev/null | wc -l)
[ "$frames" -eq 948 ] || fail "$frames frames recorded in the caller's frames/, not 948"
[ -f "$work/elsewhere/frames/000948.png" ] || fail "the 948th frame is not 000948.png"
find "$work/root" -printf '%P %s %T@\n' | sort >"$work/after"
diff "$work/before" "$work/after" >&2 || fail "the run changed the installed files"

# ---- The launcher against a stand-in program that tells what it was
# given: where it runs, its arguments, PTC_OPTIONS and another variable.
cp -a "$work/root" "$work/stub"
cat >"$work/stub/usr/libexec/dorbo3/dorbo3" <<EOF
#!/bin/bash
{ pwd; echo "\$#"; echo "\${PTC_OPTIONS-(unset)}"; echo "\${DORBO3_MARK-(unset)}"; } >"$work/seen"
exit 3
EOF
chmod 755 "$work/stub/usr/libexec/dorbo3/dorbo3"
mkdir -p "$work/path" "$work/caller/sub"
# Through a symbolic link on PATH, as a user's ~/bin might hold it.
ln -s "$work/stub/usr/bin/dorbo3" "$work/path/dorbo3"
stub_data="$work/stub/usr/share/dorbo3"
C="$work/caller"

# run_stub OPTIONS: runs "dorbo3" from $C with PTC_OPTIONS set to OPTIONS
# (unset for the word "(unset)"); leaves what the program saw in $seen_*.
run_stub() {
    rm -f "$work/seen"
    if [ "$1" = "(unset)" ]; then
        (cd "$C" && unset PTC_OPTIONS && DORBO3_MARK="a b;c" PATH="$work/path:$PATH" dorbo3) 2>"$work/err"
    else
        (cd "$C" && PTC_OPTIONS="$1" DORBO3_MARK="a b;c" PATH="$work/path:$PATH" dorbo3) 2>"$work/err"
    fi
    status=$?
    [ -f "$work/seen" ] || fail "PTC_OPTIONS='$1': the program did not run: $(cat "$work/err")"
    { read -r seen_dir; read -r seen_args; IFS= read -r seen_options; read -r seen_mark; } <"$work/seen"
}

# PTC_OPTIONS as given → as the program gets it.
cases=(
    "headless;record frames"          "headless;record $C/frames"
    "record /tmp/abs"                 "record /tmp/abs"
    "  record   sub/x y  ;fps 60"     "record $C/sub/x y;fps 60"
    $'record\t../up;scale auto'       "record $C/../up;scale auto"
    "key 5;record a;record /b"        "key 5;record $C/a;record /b"
    "recording x;record;#record c"    "recording x;record;#record c"
    "fps 60;scale auto;fullscreen"    "fps 60;scale auto;fullscreen"
    ";;"                              ";;"
    ""                                ""
    "(unset)"                         "(unset)"
)
for ((i = 0; i < ${#cases[@]}; i += 2)); do
    run_stub "${cases[i]}"
    [ "$seen_options" = "${cases[i + 1]}" ] ||
        fail "PTC_OPTIONS '${cases[i]}' reached the program as '$seen_options', not '${cases[i + 1]}'"
done
[ "$status" -eq 3 ] || fail "the launcher ended with $status, the program with 3"
[ "$seen_dir" = "$stub_data" ] || fail "the program ran in $seen_dir, not in $stub_data"
[ "$seen_args" = 0 ] || fail "the program was given $seen_args arguments"
[ "$seen_mark" = "a b;c" ] || fail "the environment did not reach the program: '$seen_mark'"

# 64,000 entries (about as many as one variable holds) with a record folder
# at the end reach the program as they were. The time limit only keeps a
# launcher that walks the rest of the text again for each entry (minutes for
# this many) from hanging the test; one pass takes a fraction of a second.
many="$(printf 'a;%.0s' $(seq 64000))"
rm -f "$work/seen"
(cd "$C" && PTC_OPTIONS="${many}record x" timeout 60 "$work/path/dorbo3") 2>"$work/err"
{ read -r _; read -r _; IFS= read -r seen_options; } <"$work/seen" 2>/dev/null ||
    fail "64,000 entries: the program did not run: $(cat "$work/err")"
[ "$seen_options" = "${many}record $C/x" ] || fail "64,000 entries did not reach the program as they were"

# --help, --version and a wrong argument do not start the program.
rm -f "$work/seen"
"$work/path/dorbo3" --help >"$work/help" 2>"$work/err" || fail "--help ended with $?"
[ ! -s "$work/err" ] || fail "--help wrote to stderr"
for option in "${options[@]}"; do
    grep -qE "^  $option( |$)" "$work/help" || fail "--help does not list the option '$option'"
done
# shellcheck disable=SC2088 # the manual's words, not a path here
for text in /usr/share/ptc/ptc.conf "~/.ptc.conf" PTC_OPTIONS; do
    grep -qF -- "$text" "$work/help" || fail "--help does not name $text"
done
grep -qF "Data (the thirteen pictures and cam.cor): $stub_data" "$work/help" ||
    fail "--help does not tell where the data lives: $(grep -i data "$work/help")"
[ "$("$work/path/dorbo3" --version)" = "dorbo3 $version" ] || fail "--version does not say $version"
# Help that cannot be written is an error, not a success.
for option in --help --version; do
    "$work/path/dorbo3" "$option" >/dev/full 2>"$work/err"
    status=$?
    [ "$status" -eq 1 ] || fail "$option >/dev/full ended with $status, not 1"
    [ "$(cat "$work/err")" = "dorbo3: could not write to standard output: No space left on device" ] ||
        fail "$option >/dev/full: $(cat "$work/err")"
done
"$work/path/dorbo3" --fullscreen >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 2 ] || fail "an unknown argument ended with $status, not 2"
[ "$(wc -l <"$work/err")" -eq 1 ] && grep -qF -- "--fullscreen" "$work/err" ||
    fail "an unknown argument: not one line that names it: $(cat "$work/err")"
[ ! -e "$work/seen" ] || fail "the program ran for --help, --version or an unknown argument"

# ---- The desktop entry: valid, with an icon at each size, and its two
# commands start the launcher with the menu's options.
entry="$work/root/usr/share/applications/dorbo3.desktop"
desktop-file-validate "$entry" >"$work/validate" 2>&1 || fail "desktop-file-validate failed: $(cat "$work/validate")"
[ ! -s "$work/validate" ] || fail "desktop-file-validate reports: $(cat "$work/validate")"
icon="$(sed -n 's/^Icon=//p' "$entry")"
for size in 48 128 256; do
    png="$work/root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png"
    [ -f "$png" ] || fail "no $size-pixel icon named $icon"
    # The PNG header's width and height, big-endian words at bytes 16 and 20.
    [ "$(od --endian=big -An -tu4 -j16 -N8 "$png" | xargs)" = "$size $size" ] ||
        fail "the ${size}x${size} icon is not $size pixels square"
done
exec_lines="$(sed -n 's/^Exec=//p' "$entry")"
[ "$(echo "$exec_lines" | wc -l)" -eq 2 ] || fail "the entry should start two commands: $exec_lines"
want=("fps 60;scale auto" "fps 60;scale auto;fullscreen")
n=0
command=()
while read -r line; do
    # The entry's quoting is the shell's for these simple commands.
    eval "command=($line)"
    rm -f "$work/seen"
    (cd "$C" && PATH="$work/path:$PATH" "${command[@]}") 2>"$work/err"
    [ -f "$work/seen" ] || fail "Exec=$line did not start the launcher: $(cat "$work/err")"
    { read -r _; read -r _; IFS= read -r seen_options; } <"$work/seen"
    [ "$seen_options" = "${want[n]}" ] || fail "Exec=$line gave PTC_OPTIONS '$seen_options', not '${want[n]}'"
    n=$((n + 1))
done <<<"$exec_lines"

# ---- The manual page: no warning from man, the options and the package's paths.
man_page="$work/root/usr/share/man/man6/dorbo3.6.gz"
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$man_page" >/dev/null 2>"$work/man.err" ||
    fail "man failed on dorbo3.6.gz"
[ ! -s "$work/man.err" ] || fail "man warns: $(cat "$work/man.err")"
# Wide and unhyphenated, so that no path is broken across lines.
LC_ALL=C.UTF-8 MANWIDTH=200 man --nh -E UTF-8 -l "$man_page" >"$work/man" 2>/dev/null
for option in "${options[@]}"; do
    grep -qE "^ {7}$option( |$)" "$work/man" || fail "the manual page does not list the option '$option'"
done
for text in /usr/bin/dorbo3 /usr/libexec/dorbo3/dorbo3 /usr/share/dorbo3 /usr/share/ptc/ptc.conf "EXIT STATUS"; do
    grep -qF -- "$text" "$work/man" || fail "the manual page does not mention '$text'"
done

# ---- A plain install, by prefix and by DESTDIR: the same files but the
# Debian documents, and a launcher and manual page for that prefix.
cmake --install "$build" --prefix "$work/plain" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "cmake --install failed"; }
installed_files >"$work/want"
files_under "$work/plain" >"$work/got"
diff "$work/want" "$work/got" >&2 || fail "cmake --install put other files (< wanted, > installed)"
"$work/plain/bin/dorbo3" --help | grep -qF "cam.cor): $work/plain/share/dorbo3" ||
    fail "the installed launcher does not find its data under the prefix"

DESTDIR="$work/dest" cmake --install "$build" --prefix /opt/dorbo3 >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "cmake --install with DESTDIR failed"; }
files_under "$work/dest/opt/dorbo3" >"$work/got"
diff "$work/want" "$work/got" >&2 || fail "cmake --install with DESTDIR put other files"
zcat "$work/dest/opt/dorbo3/share/man/man6/dorbo3.6.gz" | grep -q '^\.I.* /opt/dorbo3/share/dorbo3' ||
    fail "the manual page does not name /opt/dorbo3/share/dorbo3"
zcat "$work/dest/opt/dorbo3/share/man/man6/dorbo3.6.gz" | grep -qF "$work/dest" &&
    fail "the manual page names the DESTDIR"
"$work/dest/opt/dorbo3/bin/dorbo3" --help | grep -qF "cam.cor): $work/dest/opt/dorbo3/share/dorbo3" ||
    fail "a launcher moved with DESTDIR does not find the data beside it"
echo PASS
