#!/bin/sh
# A headless level run as a whole process, `wakeup run LEVEL --headless --seconds 1`, against
# bench/bare_box2d: a program linked only against Box2D that builds the same level's bodies from
# its file and steps them the same 50 fixed steps. Every shipped level, RUNS interleaved pairs each
# (default 15); the figure is the median over the levels of each level's medians.
#   bench/goal_headless.sh BUILD_DIR [RUNS]
set -eu
build=${1:?usage: goal_headless.sh BUILD_DIR [RUNS]}
runs=${2:-15}
. "$(dirname "$0")/headless_common.sh"

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

for file in "$root"/data/levels/Level_*.json; do
    level=$(basename "$file" .json)
    line=$("$pair" "$runs" "$game" run "$level" --headless --seconds 1 --data-dir "$work/user" \
        --vs "$bare" "$file" "$root/data/prefabs" 1)
    echo "$level $line" >>"$work/levels"
    echo "goal_headless: $level: wakeup $(echo "$line" | cut -d' ' -f1) ms, bare Box2D $(echo "$line" | cut -d' ' -f2) ms, ratio $(echo "$line" | cut -d' ' -f3)" >&2
done
a=$(cut -d' ' -f2 "$work/levels" | median)
b=$(cut -d' ' -f3 "$work/levels" | median)
r=$(cut -d' ' -f4 "$work/levels" | median)
met=$(awk -v r="$r" 'BEGIN {print (r <= 2) ? "yes" : "no"}')
printf 'ROW\theadless run, whole process\t%.1f ms\t%.1f ms (Box2D-only program)\t%.2fx\t<= 2x\t%s\n' \
    "$a" "$b" "$r" "$met"
