#!/bin/sh
# Start-up of the game against a bare SDL2 window, side by side on one virtual display:
# wakeup from exec until the first frame of the main menu is presented (it then quits), and
# bench/bare_window, which opens a 1280x720 window and presents one frame. N interleaved runs of
# each (default 9); prints the medians in milliseconds and their ratio.
#   bench/startup.sh [BUILD_DIR] [N]      e.g. bench/startup.sh build/dev 15
set -eu
build=${1:-build/dev}
n=${2:-9}
game="$build/wakeup"
bare="$build/bench/bare_window"
[ -x "$game" ] && [ -x "$bare" ] || { echo "startup.sh: build $game and $bare first" >&2; exit 2; }
work=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
display=:$((90 + $$ % 100))
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
export DISPLAY="$display"

ms_of() {  # runs the command, prints its wall time in ms; a failed run stops the benchmark
    start=$(date +%s%N)
    "$@" >"$work/out" 2>&1 || { echo "startup.sh: failed: $*" >&2; cat "$work/out" >&2; exit 1; }
    echo $((($(date +%s%N) - start) / 1000000))
}
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# One run of each first: caches warm, the first-start records of the game's saves written.
ms_of "$game" --quit-after-main-menu --data-dir "$work/user" >/dev/null
ms_of "$bare" >/dev/null
i=0
while [ "$i" -lt "$n" ]; do
    ms_of "$game" --quit-after-main-menu --data-dir "$work/user" >>"$work/game"
    ms_of "$bare" >>"$work/bare"
    i=$((i + 1))
done
g=$(median <"$work/game")
b=$(median <"$work/bare")
echo "runs: $n each, interleaved"
echo "wakeup to the main menu's first frame: median $g ms (all: $(sort -n "$work/game" | tr '\n' ' '))"
echo "bare SDL2 window, one frame:           median $b ms (all: $(sort -n "$work/bare" | tr '\n' ' '))"
echo "ratio: $(echo "$g / $b" | bc -l | cut -c1-4)"
