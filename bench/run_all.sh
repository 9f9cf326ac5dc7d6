#!/bin/sh
# Every goal figure in one table: runs each bench/goal_*.sh against BUILD_DIR in turn (their
# details go to stderr) and prints the ROW lines they give, aligned under a header. A script
# that fails is named, its rows missing, and the table still printed; the exit status is then 1.
#   bench/run_all.sh [BUILD_DIR]        (default build/release)
set -u
build=${1:-build/release}
here=$(cd "$(dirname "$0")" && pwd)
rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
status=0
for goal in "$here"/goal_*.sh; do
    [ -x "$goal" ] || continue
    echo "run_all: $(basename "$goal") ..." >&2
    if ! "$goal" "$build" >"$rows.out"; then
        echo "run_all: $(basename "$goal") failed" >&2
        status=1
    fi
    grep '^ROW	' "$rows.out" >>"$rows" || true
    rm -f "$rows.out"
done
{
    printf 'figure\tmeasured\treference\tratio or value\tgoal\tmet\n'
    cut -f2- "$rows"
} | awk -F '\t' '
    { for (i = 1; i <= NF; i++) { cell[NR, i] = $i; if (length($i) > w[i]) w[i] = length($i) }
      if (NF > cols) cols = NF }
    END {
        for (r = 1; r <= NR; r++) {
            line = ""
            for (i = 1; i <= cols; i++) line = line sprintf(i < cols ? "%-" w[i] "s  " : "%s", cell[r, i])
            print line
            if (r == 1) { rule = ""; for (i = 1; i <= cols; i++) rule = rule sprintf("%" w[i] "s  ", "")
                          gsub(/ /, "-", rule); print rule }
        }
    }'
exit "$status"
