# Shared by the headless benchmarks (goal_headless.sh, goal_rss_headless.sh): the tools they
# pair, checked, and a scratch folder removed at exit. Sourced after `build` is set, not run.
#   root game bare pair work    the source tree, wakeup, bare_box2d, side_by_side, scratch
root=$(cd "$(dirname "$0")/.." && pwd)
game="$build/wakeup"
bare="$build/bench/bare_box2d"
pair="$build/bench/side_by_side"
for tool in "$game" "$bare" "$pair"; do
    [ -x "$tool" ] || { echo "$(basename "$0"): build $tool first" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
