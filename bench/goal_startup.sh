#!/bin/sh
# Cold start to the first presented frame of the main menu, against the bare SDL2 program that
# opens the same window and presents one frame (bench/bare_window). Both run as a player's
# would on this machine: the renderer and sound driver SDL picks. N interleaved runs of each
# (default 15, after one warm-up each); medians.
#   bench/goal_startup.sh BUILD_DIR [N]
set -eu
build=${1:?usage: goal_startup.sh BUILD_DIR [N]}
n=${2:-15}
game="$build/wakeup"
bare="$build/bench/bare_window"
[ -x "$game" ] && [ -x "$bare" ] || { echo "goal_startup.sh: build $game and $bare first" >&2; exit 2; }
. "$(dirname "$0")/window_common.sh"
start_display

# A cache folder of the run's own: the first run writes the first-start records of the game's
# saves and the pictures the game keeps rasterised for its next start (as a player's second
# start finds them), and the renderer's shader cache for both programs.
XDG_CACHE_HOME="$bench_work/cache"
export XDG_CACHE_HOME
ms_of "$game" --quit-after-main-menu --data-dir "$bench_work/user" >/dev/null
ms_of "$bare" >/dev/null
i=0
while [ "$i" -lt "$n" ]; do
    ms_of "$game" --quit-after-main-menu --data-dir "$bench_work/user" >>"$bench_work/game"
    ms_of "$bare" >>"$bench_work/bare"
    i=$((i + 1))
done
g=$(median <"$bench_work/game")
b=$(median <"$bench_work/bare")
echo "goal_startup.sh: wakeup (ms): $(sort -n "$bench_work/game" | tr '\n' ' ')" >&2
echo "goal_startup.sh: bare   (ms): $(sort -n "$bench_work/bare" | tr '\n' ' ')" >&2
ratio=$(awk -v g="$g" -v b="$b" 'BEGIN {printf "%.2f", g / b}')
ok=$(awk -v r="$ratio" 'BEGIN {print (r <= 1.5) ? "yes" : "no"}')
row "cold start to the main menu's first frame" "$g ms" "$b ms (bare SDL2 window)" "${ratio}x" \
    "<= 1.5x" "$ok"
