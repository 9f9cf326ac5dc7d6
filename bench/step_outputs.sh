#!/bin/sh
# Everything a headless run of each shipped level says, for comparing two builds byte for byte:
# the untapped run and the stored solution, each with the clock's trace every sixth frame, and a
# one-tap search. Usage: bench/step_outputs.sh BUILD_DIR > outputs.txt
set -eu
build=${1:?usage: $0 BUILD_DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
wakeup=$build/wakeup
for file in "$root"/data/levels/*.json; do
    level=$(basename "$file" .json)
    solution=$(jq -r '.meta.solution // ""' "$file")
    echo "== $level no taps"
    "$wakeup" run "$level" --headless --seconds 30 --trace Alarmy 2>&1
    echo "== $level stored solution: $solution"
    "$wakeup" run "$level" --headless --seconds 30 --taps "$solution" --trace Alarmy 2>&1
    echo "== $level one-tap search"
    "$wakeup" solve "$level" --max-taps 1 --threads 4 --time-limit 600 2>/dev/null
done
