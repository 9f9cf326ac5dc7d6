#!/bin/sh
# Runs a validator (desktop-file-validate, appstreamcli) and fails on anything it reports;
# exit 77 (skipped) when the validator is not installed.
#   validate.sh TOOL [ARG...] FILE
command -v "$1" >/dev/null 2>&1 || { echo "$1 not installed: skipped"; exit 77; }
out=$("$@" 2>&1)
rc=$?
echo "$out"
[ "$rc" -eq 0 ] || exit 1
# desktop-file-validate exits 0 on hints and warnings; they count here too.
if echo "$out" | grep -qE '(^|: )(error|warning|hint)'; then exit 1; fi
exit 0
