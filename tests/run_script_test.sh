#!/bin/sh
# scripts/run.sh without a display, on a library that is built already (so it
# installs and builds nothing): a model or scene that cannot be opened ends it
# with status 1 and the reason, and leaves no picture; the sample crate gives
# a picture of the whole window, menu bar included; from a checkout under a
# folder whose name holds a blank the viewer still opens its models; in a
# checkout without build/ the picture still lands in build/viewer.png; a
# display that cannot be reached is said in one line, then the run goes on
# under Xvfb. And scripts/deps.sh for an ordinary user on a machine without
# sudo: one line naming the missing packages, and status 1.
# usage: run_script_test.sh LIBRARY
lib=$1
top=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unset DISPLAY
export DRUVEX_LIB="$lib"
export DRUVEX_SCREENSHOT="$tmp/viewer.png"
failed=0
passed=0

# check NAME WANTED_STATUS TEXT ARGUMENT: run.sh ARGUMENT must exit with
# WANTED_STATUS and print TEXT.
check() {
    sh "$top/scripts/run.sh" "$4" >"$tmp/out" 2>&1
    status=$?
    if [ "$status" -eq "$2" ] && grep -qF "$3" "$tmp/out"; then
        passed=$((passed + 1))
    else
        echo "$1: exit status $status (wanted $2), output:"
        cat "$tmp/out"
        failed=$((failed + 1))
    fi
}

check "missing model" 1 "Could not open nosuch.mod: could not find:" "$tmp/nosuch.mod"
check "missing scene" 1 "Could not open scene nosuch.lst: file does not exist" "$tmp/nosuch.lst"
if [ -e "$tmp/viewer.png" ]; then
    echo "a failed run wrote a picture"
    failed=$((failed + 1))
fi

check "sample crate" 0 "Screenshot of the viewer written to $tmp/viewer.png" "$top/samples/crate.mod"
# The window is 720 x 560 below its menu bar.
size=$(identify -format '%wx%h' "$tmp/viewer.png" 2>&1)
width=${size%x*}
height=${size#*x}
if [ "$width" = 720 ] && [ "$height" -gt 560 ] 2>/dev/null; then
    passed=$((passed + 1))
else
    echo "the picture is $size, wanted 720 wide and taller than 560"
    failed=$((failed + 1))
fi

# A copy of the checkout under folders whose names hold blanks: the default
# model, a model and a scene given, from there; a file whose own name holds a
# blank is refused with the reason.
copy="$tmp/My Projects/druvex"
mkdir -p "$copy"
cp -R "$top/scripts" "$top/examples" "$top/samples" "$copy"
cp "$top/samples/crate.mod" "$tmp/My Projects/my crate.mod"
top=$copy
check "default model under a blank" 0 "Screenshot of the viewer written to" ""
check "model under a blank" 0 "Screenshot of the viewer written to" "$copy/samples/crate.mod"
check "scene under a blank" 0 "Screenshot of the viewer written to" "$copy/samples/walk.lst"
check "blank in the file name" 1 "Could not open my crate.mod: its file name holds a blank" "$tmp/My Projects/my crate.mod"

# A fresh clone: no build/ folder, and no $DRUVEX_SCREENSHOT.
if (unset DRUVEX_SCREENSHOT; sh "$copy/scripts/run.sh" "$copy/samples/crate.mod" >"$tmp/out" 2>&1) &&
    [ -s "$copy/build/viewer.png" ]; then
    passed=$((passed + 1))
else
    echo "fresh clone: no picture in $copy/build, output:"
    cat "$tmp/out"
    failed=$((failed + 1))
fi

# A display nobody serves: the first free number from :97.
n=97
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
rm -f "$tmp/viewer.png"
DISPLAY=":$n" sh "$top/scripts/run.sh" "$top/samples/crate.mod" >"$tmp/out" 2>"$tmp/err"
status=$?
if [ "$status" -eq 0 ] && [ -s "$tmp/viewer.png" ] && [ "$(wc -l <"$tmp/err")" -eq 1 ] &&
    grep -qF "the X display :$n cannot be reached; running under Xvfb instead" "$tmp/err"; then
    passed=$((passed + 1))
else
    echo "unreachable display: exit status $status, output:"
    cat "$tmp/out" "$tmp/err"
    failed=$((failed + 1))
fi

# deps.sh as user 1000 with every package missing and no sudo: commands that
# stand in for dpkg-query, id and apt-get, and no other command on the path.
stubs="$tmp/stubs"
mkdir "$stubs"
printf '#!/bin/sh\nexit 0\n' >"$stubs/dpkg-query"
printf '#!/bin/sh\necho 1000\n' >"$stubs/id"
printf '#!/bin/sh\necho "apt-get was run" >&2\nexit 100\n' >"$stubs/apt-get"
chmod +x "$stubs/dpkg-query" "$stubs/id" "$stubs/apt-get"
ln -s "$(command -v awk)" "$stubs/awk"
PATH="$stubs" /bin/sh "$top/scripts/deps.sh" >"$tmp/out" 2>&1
status=$?
if [ "$status" -eq 1 ] && [ "$(wc -l <"$tmp/out")" -eq 1 ] &&
    grep -q "^deps.sh: missing packages: cmake g++ .* xdotool .*; as root, run: apt-get install cmake g++ " "$tmp/out"; then
    passed=$((passed + 1))
else
    echo "deps.sh without sudo: exit status $status, output:"
    cat "$tmp/out"
    failed=$((failed + 1))
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
