#!/bin/sh
# Goal rows: the solver's speed-up over one thread on all shipped levels, up to the core count.
# Usage: bench/goal_solver.sh BUILD_DIR
set -eu
build=${1:?usage: $0 BUILD_DIR}
exec "$build/bench/solver_bench" --reps 3 --rows
