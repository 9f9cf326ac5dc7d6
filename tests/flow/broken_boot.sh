#!/bin/sh
# Boots the game on a copy of the shipped data with one file replaced, and checks that the run
# ends with exit 1 and the load error (naming the file and the JSON path) on stderr and in the log.
#   broken_boot.sh DATA FILE CONTENT ERROR_RE -- COMMAND [ARG...]
data=$1 file=$2 content=$3 want=$4
shift 4
[ "$1" = "--" ] && shift
dir=$(mktemp -d) || exit 2
trap 'rm -rf "$dir"' EXIT
cp -R "$data" "$dir/data" && printf '%s\n' "$content" >"$dir/data/$file" || exit 2
WAKEUP_ASSETS="$dir/data" "$@" --data-dir "$dir/user" >"$dir/out" 2>"$dir/err"
rc=$?
fail() {
    echo "FAIL: $*"
    echo "--- stdout"; cat "$dir/out"
    echo "--- stderr"; cat "$dir/err"
    exit 1
}
[ "$rc" = 1 ] || fail "exit code $rc, expected 1"
grep -Eq -- "^wakeup: .*$want" "$dir/err" || fail "stderr does not match: $want"
grep -Eq -- "$want" "$dir/user/wakeup.log" || fail "the log does not match: $want"
exit 0
