#!/bin/sh
# Peak resident memory in a window with sound: Level_1_5 played to its win (music and effects
# playing) against the bare SDL2 window program (bench/bare_window), N interleaved runs each
# (default 5), medians of /usr/bin/time's maximum resident set size. There is no sound card
# here: SDL's "disk" audio driver opens a device and mixes into a file (/dev/null) as a card
# would be fed. Both run on the renderer SDL picks.
#   bench/goal_rss_window.sh BUILD_DIR [N]
set -eu
build=${1:?usage: goal_rss_window.sh BUILD_DIR [N]}
n=${2:-5}
game="$build/wakeup"
bare="$build/bench/bare_window"
[ -x "$game" ] && [ -x "$bare" ] || { echo "goal_rss_window.sh: build $game and $bare first" >&2; exit 2; }
. "$(dirname "$0")/window_common.sh"
start_display
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
export SDL_AUDIODRIVER SDL_DISKAUDIOFILE

peak_kb() {  # the command's peak RSS in KiB
    /usr/bin/time -f 'peak %M' -o "$bench_work/time" "$@" >"$bench_work/out" 2>&1 || {
        echo "goal_rss_window.sh: failed: $*" >&2
        cat "$bench_work/out" >&2
        exit 1
    }
    sed -n 's/^peak //p' "$bench_work/time"
}

i=0
while [ "$i" -lt "$n" ]; do
    peak_kb "$game" --data-dir "$bench_work/user" --level Level_1_5 \
        --taps "0:Ice Stop;0.5:Ice Shelf" --quit-after-win 1 >>"$bench_work/game"
    grep -q 'no sound device' "$bench_work/user/wakeup.log" 2>/dev/null && {
        echo "goal_rss_window.sh: the sound device did not open" >&2
        exit 1
    }
    peak_kb "$bare" >>"$bench_work/bare"
    i=$((i + 1))
done
g=$(median <"$bench_work/game")
b=$(median <"$bench_work/bare")
echo "goal_rss_window.sh: wakeup (KiB): $(sort -n "$bench_work/game" | tr '\n' ' ')" >&2
echo "goal_rss_window.sh: bare   (KiB): $(sort -n "$bench_work/bare" | tr '\n' ' ')" >&2
row "peak RSS, window with sound (disk audio driver)" \
    "$(awk -v k="$g" 'BEGIN {printf "%.1f MiB", k / 1024}')" \
    "$(awk -v k="$b" 'BEGIN {printf "%.1f MiB (bare SDL2 window)", k / 1024}')" \
    "$(awk -v g="$g" -v b="$b" 'BEGIN {printf "+%.1f MiB", (g - b) / 1024}')" "<= +40 MiB" \
    "$(awk -v g="$g" -v b="$b" 'BEGIN {print ((g - b) / 1024 <= 40) ? "yes" : "no"}')"
