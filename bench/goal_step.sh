#!/bin/sh
# Goal rows: headless stepping of every shipped level against the bare Box2D step of the same
# world, and the engine's real-time factor. Usage: bench/goal_step.sh BUILD_DIR
set -eu
build=${1:?usage: $0 BUILD_DIR}
exec "$build/bench/step_bench" --reps 21 --rows
