#!/bin/sh
# The manual page lists every option and argument --help lists, for the program and each
# command, and renders without a warning.
#   manual_options.sh WAKEUP MANUAL_PAGE
set -eu
exe=$1 page=$2
[ -s "$page" ] || { echo "FAIL: no manual page at $page"; exit 1; }
# roff's escaped hyphens read as plain ones.
text=$(sed 's/\\-/-/g' "$page")
missing=""
for cmd in "" run solve shot; do
    # shellcheck disable=SC2086
    help=$("$exe" $cmd --help)
    # Options: "  -h,--help", "  --seconds FLOAT"; arguments under Positionals: "  scene TEXT".
    names=$(echo "$help" | grep -oE -- '(^|[ ,])--?[a-z][a-z0-9-]*' | tr -d ' ,' | sort -u)
    args=$(echo "$help" | sed -n '/^Positionals:/,/^Options:/p' | awk '/^  [a-z]/ { print $1 }')
    [ -n "$names" ] || { echo "FAIL: no options found in wakeup $cmd --help"; exit 1; }
    for n in $names; do
        printf "%s\n" "$text" | grep -qE -- "(^|[^a-z-])$n([^a-z-]|$)" || missing="$missing wakeup $cmd: $n;"
    done
    for a in $args; do
        printf "%s\n" "$text" | grep -qE "fI$a\\\\fR" || missing="$missing wakeup $cmd: argument $a;"
    done
done
[ -z "$missing" ] || { echo "FAIL: not in the manual page:$missing"; exit 1; }
if command -v groff >/dev/null 2>&1; then
    warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
    [ -z "$warnings" ] || { echo "FAIL: groff warns: $warnings"; exit 1; }
fi
echo "ok"
