# Shared by the window benchmarks (goal_startup.sh, goal_frames.sh, goal_rss_window.sh): a
# virtual display of their own, timing, medians and the table row. Sourced, not run.
#   start_display              starts Xvfb on a free display and exports DISPLAY
#   ms_of CMD...               runs CMD, prints its wall time in ms (a failed run stops the bench)
#   median < numbers           the median of one number a line
#   row FIGURE MEASURED REFERENCE VALUE GOAL YES|NO
bench_work=$(mktemp -d)
bench_xvfb=
trap 'if [ -n "$bench_xvfb" ]; then kill "$bench_xvfb" 2>/dev/null; fi; rm -rf "$bench_work"' EXIT

start_display() {
    bench_dn=$((100 + $$ % 400))
    while [ -e "/tmp/.X$bench_dn-lock" ]; do bench_dn=$((bench_dn + 1)); done
    Xvfb ":$bench_dn" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    bench_xvfb=$!
    DISPLAY=":$bench_dn"
    export DISPLAY
    bench_wait=0
    while [ ! -e "/tmp/.X11-unix/X$bench_dn" ] && [ "$bench_wait" -lt 50 ]; do
        sleep 0.1
        bench_wait=$((bench_wait + 1))
    done
}

ms_of() {
    bench_t0=$(date +%s%N)
    "$@" >"$bench_work/out" 2>&1 || {
        echo "$0: failed: $*" >&2
        cat "$bench_work/out" >&2
        exit 1
    }
    echo $((($(date +%s%N) - bench_t0) / 1000000))
}

median() {
    sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

row() {
    printf 'ROW\t%s\t%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" "$5" "$6"
}
