#!/bin/sh
# Windowed frame time: Level_1_5 played to its win in a 1280x720 window through SDL's software
# renderer (and its own window framebuffer, no GL underneath), the sound mixed by SDL's "dummy"
# audio driver; the run goes on 3 s past the win, through the camera's win glide. wakeup's
# --frame-stats gives each run's work per frame; N runs (default 5), medians of the p99 and the
# largest count of frames over 16.7 ms after the first.
#   bench/goal_frames.sh BUILD_DIR [N]
set -eu
build=${1:?usage: goal_frames.sh BUILD_DIR [N]}
n=${2:-5}
game="$build/wakeup"
[ -x "$game" ] || { echo "goal_frames.sh: build $game first" >&2; exit 2; }
. "$(dirname "$0")/window_common.sh"
start_display
SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 SDL_AUDIODRIVER=dummy
export SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION SDL_AUDIODRIVER

i=0
while [ "$i" -lt "$n" ]; do
    "$game" --data-dir "$bench_work/user" --level Level_1_5 --taps "0:Ice Stop;0.5:Ice Shelf" \
        --frame-stats --quit-after-win 3 >"$bench_work/out" 2>&1 || {
        echo "goal_frames.sh: the run failed" >&2
        cat "$bench_work/out" >&2
        exit 1
    }
    line=$(grep '^frame stats:' "$bench_work/out") || {
        echo "goal_frames.sh: no frame stats" >&2
        exit 1
    }
    echo "goal_frames.sh: $line" >&2
    echo "$line" | sed -n "s/.*work p50 [0-9.]* ms, p99 \([0-9.]*\) ms,.*/\1/p" >>"$bench_work/p99"
    echo "$line" | sed -n 's/.*), \([0-9]*\) over .*/\1/p' >>"$bench_work/over"
    echo "$line" | sed -n 's/.*work p50 \([0-9.]*\) ms.*/\1/p' >>"$bench_work/p50"
    i=$((i + 1))
done
p99=$(median <"$bench_work/p99")
p50=$(median <"$bench_work/p50")
over=$(sort -n "$bench_work/over" | tail -n 1)
ok=$(awk -v v="$p99" 'BEGIN {print (v <= 4) ? "yes" : "no"}')
row "frame work p99, Level_1_5 to its win, 1280x720 software" "$p99 ms (p50 $p50 ms)" \
    "16.7 ms (a 60 Hz frame)" "$p99 ms" "<= 4 ms" "$ok"
row "frames over 16.7 ms after the first, most in a run" "$over of $n runs' worst" \
    "-" "$over" "0" "$([ "$over" -eq 0 ] && echo yes || echo no)"
