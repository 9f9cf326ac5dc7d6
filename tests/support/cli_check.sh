#!/bin/sh
# Runs a command and checks its exit code and what it printed:
#   cli_check.sh RC STDOUT_RE STDERR_RE STDERR_NOT_RE STDOUT_NOT_RE -- COMMAND [ARG...]
# Patterns are grep -E over the whole output; an empty one is not checked. On a failure both
# outputs are shown.
rc_want=$1 out_re=$2 err_re=$3 err_not=$4 out_not=$5
shift 5
[ "$1" = "--" ] && shift
dir=$(mktemp -d) || exit 2
trap 'rm -rf "$dir"' EXIT
# Pictures a window keeps between runs go to the run's own folder, not the user's cache.
XDG_CACHE_HOME=$dir/cache
export XDG_CACHE_HOME
"$@" >"$dir/out" 2>"$dir/err"
rc=$?
fail() {
    echo "FAIL: $*"
    echo "--- stdout"; cat "$dir/out"
    echo "--- stderr"; cat "$dir/err"
    exit 1
}
[ "$rc" = "$rc_want" ] || fail "exit code $rc, expected $rc_want"
[ -z "$out_re" ] || grep -Eq -- "$out_re" "$dir/out" || fail "stdout does not match: $out_re"
[ -z "$err_re" ] || grep -Eq -- "$err_re" "$dir/err" || fail "stderr does not match: $err_re"
[ -z "$err_not" ] || ! grep -Eq -- "$err_not" "$dir/err" || fail "stderr matches: $err_not"
[ -z "$out_not" ] || ! grep -Eq -- "$out_not" "$dir/out" || fail "stdout matches: $out_not"
exit 0
