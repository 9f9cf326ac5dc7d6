#!/bin/sh
# Goal rows: the solver's speed-up over one thread on every tenth shipped level (a spread over
# the four stages, a few minutes in all), up to the core count.
# Usage: bench/goal_solver.sh BUILD_DIR
set -eu
build=${1:?usage: $0 BUILD_DIR}
exec "$build/bench/solver_bench" --reps 3 --every 10 --rows
