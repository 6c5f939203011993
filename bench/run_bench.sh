#!/usr/bin/env bash
# run_bench.sh [BUILD_DIR] [ARGS...]
#
# Runs bench_frames and then bench_pacing from BUILD_DIR (default
# build-bench beside this folder's parent) on a private Xvfb, so that the
# present and pacing benchmarks have a display; ARGS go to both (for example
# --benchmark_filter=frame). Repetitions are interleaved at random so that a
# noisy machine slows every workload alike.
# Every process started here is ended on exit, by its id.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build-bench}
shift $(($# >= 1 ? 1 : 0))

for program in bench_frames bench_pacing; do
    [ -x "$build/bench/$program" ] ||
        { echo "run_bench.sh: $build/bench/$program is missing (build with -DGAMES_BUILD_BENCH=ON)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/run_bench.XXXXXX")
xvfb=
cleanup() {
    if [ -n "$xvfb" ]; then
        kill -TERM "$xvfb" 2>/dev/null
        wait "$xvfb" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if command -v Xvfb >/dev/null; then
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do
        grep -q '^[0-9]' "$work/display" 2>/dev/null && break
        sleep 0.05
    done
    if grep -q '^[0-9]' "$work/display"; then
        export DISPLAY=":$(head -n1 "$work/display" | tr -d '[:space:]')"
        unset WAYLAND_DISPLAY
    else
        echo "run_bench.sh: Xvfb did not start; present and pacing will be skipped" >&2
    fi
else
    echo "run_bench.sh: no Xvfb; present and pacing use \$DISPLAY or are skipped" >&2
fi

"$build/bench/bench_frames" --benchmark_enable_random_interleaving=true "$@"
"$build/bench/bench_pacing" "$@"
