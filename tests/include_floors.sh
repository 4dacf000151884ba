#!/bin/sh
# Fails on any include that runs up: a source file of one floor including a
# header of a higher floor. The floors are read, bottom-up, from the line
# "Floors, bottom-up: ..." of the README's layout section, their one home.
# Prints each include that runs up as FILE:LINE: TEXT; the path may be in
# quotes or angle brackets (the top folder is on the include path) and may
# start with "../" or "./" (the floor folders all sit at the top).
# usage: include_floors.sh [SOURCE_DIR]
top=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$top" || exit 1
floors=$(sed -n 's/^Floors, bottom-up: //p' README.md | tr -d '`,.')
if [ -z "$floors" ]; then
    echo "README.md names no floors (a line \"Floors, bottom-up: ...\")"
    exit 1
fi
files=$(for floor in $floors; do
            [ -d "$floor" ] || { echo "no folder for the floor $floor" >&2; exit 1; }
            find "$floor" -type f \( -name '*.cpp' -o -name '*.h' \)
        done | sort) || exit 1
# shellcheck disable=SC2086
awk -v floors="$floors" '
BEGIN { count = split(floors, name, " "); for (i = 1; i <= count; i++) level[name[i]] = i }
FNR == 1 { split(FILENAME, part, "/"); own = level[part[1]] }
/^[ \t]*#[ \t]*include[ \t]*[<"](\.\.?\/)*[^<>"\/]+\// {
    # A floor folder sits at the top, so "../viewer/x.h" from model/ is viewer/x.h.
    match($0, /[<"](\.\.?\/)*[^<>"\/]+\//)
    folder = substr($0, RSTART + 1, RLENGTH - 2)
    sub(/^(\.\.?\/)*/, "", folder)
    if ((folder in level) && level[folder] > own) {
        printf "%s:%d: %s\n", FILENAME, FNR, $0
        up++
    }
}
END {
    if (up) printf "%d include(s) run up; floors bottom-up: %s\n", up, floors
    exit up > 0
}' $files
