#!/usr/bin/env bash
# Builds the picture and sound decoder fuzz targets with clang and runs each
# for SECONDS (default 30), all at once, from seed corpora of small valid
# pictures and sounds. Fails when a target finds a crash, a leak, a sanitizer report
# or an input that runs too long; the input is kept under the work folder.
#   scripts/fuzz.sh [SECONDS]
# FUZZ_BUILD_DIR overrides the build folder (default build-fuzz).
set -euo pipefail

seconds="${1:-30}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
    echo "usage: $0 [SECONDS]" >&2
    exit 2
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
work="$build/fuzz-work"

mkdir -p "$build"
cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DGAMES_BUILD_FUZZ=ON -DGAMES_BUILD_TESTS=OFF >"$build/configure.log" 2>&1 ||
    { cat "$build/configure.log"; exit 1; }
cmake --build "$build" --target fuzz_png fuzz_jpeg fuzz_ogg make_fuzz_seeds

rm -rf "$work/seeds"
"$build/fuzz/make_fuzz_seeds" "$work/seeds"

pids=()
for kind in png jpeg ogg; do
    mkdir -p "$work/corpus-$kind" "$work/artifacts-$kind"
    # The libraries are not instrumented, so coverage sees little of them:
    # keep every seed to mutate from. A picture or sound of the largest
    # accepted size takes seconds under the sanitizers; one near the timeout
    # is a hang.
    "$build/fuzz/fuzz_$kind" \
        -max_total_time="$seconds" -timeout=60 -rss_limit_mb=4096 -keep_seed=1 \
        -print_final_stats=1 -artifact_prefix="$work/artifacts-$kind/" \
        "$work/corpus-$kind" "$work/seeds/$kind" >"$work/fuzz_$kind.log" 2>&1 &
    pids+=("$!")
done

status=0
i=0
for kind in png jpeg ogg; do
    if wait "${pids[$i]}"; then
        echo "fuzz_$kind: no failure in ${seconds} s ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/fuzz_$kind.log" | grep -o '[0-9]*$') runs)"
    else
        echo "fuzz_$kind: FAILED; log $work/fuzz_$kind.log, inputs in $work/artifacts-$kind/" >&2
        tail -n 40 "$work/fuzz_$kind.log" >&2
        status=1
    fi
    i=$((i + 1))
done
exit "$status"
