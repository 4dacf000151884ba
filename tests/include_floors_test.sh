#!/bin/sh
# tests/include_floors.sh on a small tree of its own: it names each include
# that runs up, in quotes, through "../" or in angle brackets, and fails;
# includes of the own floor and of lower ones pass.
# usage: include_floors_test.sh SOURCE_DIR
check=$1/tests/include_floors.sh
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/low" "$tmp/high"
echo 'Floors, bottom-up: `low`, `high`.' >"$tmp/README.md"
printf '#include "low/a.h"\n#include "../low/a.h"\n#include "high/b.h"\n' >"$tmp/high/b.cpp"
printf '#include "low/a.h"\n#include "./a.h"\n' >"$tmp/low/a.cpp"
: >"$tmp/low/a.h"
: >"$tmp/high/b.h"
status=0
if ! sh "$check" "$tmp" >"$tmp/out" 2>&1; then
    echo "a tree with no include running up failed:"
    cat "$tmp/out"
    status=1
fi
printf '#include "high/b.h"\n#  include "../high/b.h"\n#include <high/b.h>\n' >>"$tmp/low/a.cpp"
sh "$check" "$tmp" >"$tmp/out" 2>&1
ran=$?
printf '%s\n' 'low/a.cpp:3: #include "high/b.h"' 'low/a.cpp:4: #  include "../high/b.h"' \
    'low/a.cpp:5: #include <high/b.h>' '3 include(s) run up; floors bottom-up: low high' >"$tmp/want"
if [ "$ran" -eq 0 ] || ! cmp -s "$tmp/out" "$tmp/want"; then
    echo "three includes running up: exit status $ran, output:"
    cat "$tmp/out"
    status=1
fi
exit $status
