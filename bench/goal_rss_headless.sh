#!/bin/sh
# Peak resident memory of a headless level run, `wakeup run LEVEL --headless` for its default
# 10 s, beside bench/bare_box2d stepping the same level's bodies as long. Every shipped level,
# RUNS interleaved pairs each (default 5); the figure is the level with the highest median peak.
#   bench/goal_rss_headless.sh BUILD_DIR [RUNS]
set -eu
build=${1:?usage: goal_rss_headless.sh BUILD_DIR [RUNS]}
runs=${2:-5}
. "$(dirname "$0")/headless_common.sh"

for file in "$root"/data/levels/Level_*.json; do
    level=$(basename "$file" .json)
    line=$("$pair" "$runs" "$game" run "$level" --headless --seconds 10 --data-dir "$work/user" \
        --vs "$bare" "$file" "$root/data/prefabs" 10)
    echo "$level $line" >>"$work/levels"
    echo "goal_rss_headless: $level: wakeup $(echo "$line" | cut -d' ' -f4) KiB, bare Box2D $(echo "$line" | cut -d' ' -f5) KiB" >&2
done
# The level that needs the most, and the bare program's peak on that same level.
set -- $(sort -k5,5n "$work/levels" | tail -1)
awk -v level="$1" -v a="$5" -v b="$6" 'BEGIN {
    mib = a / 1024
    printf "ROW\theadless peak RSS (%s)\t%.1f MiB\t%.1f MiB (Box2D-only program)\t%.1f MiB\t<= 30 MiB\t%s\n",
        level, mib, b / 1024, mib, (mib <= 30) ? "yes" : "no"
}'
