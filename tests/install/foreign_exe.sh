#!/bin/sh
# Runs a copy of the executable from a folder that is neither a build tree nor an install.
#   foreign_exe.sh WAKEUP [ARG...]
set -u
dir=$(mktemp -d) || exit 2
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/bin"
cp "$1" "$dir/bin/wakeup"
shift
"$dir/bin/wakeup" run Level_1_1 --headless --data-dir "$dir/user" "$@"
