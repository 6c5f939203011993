#!/usr/bin/env bash
# run_start.sh [ROUNDS] BUILD_DIR...
#
# ballshoot's start to title, quickly and side by side: in each of ROUNDS
# (default 5) rounds, the ballshoot of every BUILD_DIR is started on one
# private Xvfb, once as the machine is (no sound card here: SDL finds no
# output and the game plays silently) and once with SDL's disk driver
# writing to /dev/null (a sound output that opens), watched by the first
# BUILD_DIR's bench/startup_watch until its first scene (ms from exec), then
# ended. Prints one line per round and the medians; then, from the last
# BUILD_DIR's bench/bench_audio, the music's decode with one decoder and as
# loading does it, in one run.
#
# For a before/after comparison, build the other revision beside this one:
#   git worktree add /tmp/before main
#   cmake -S /tmp/before -B /tmp/before/build-bench -G Ninja \
#       -DCMAKE_BUILD_TYPE=Release -DGAMES_BUILD_BENCH=ON
#   cmake --build /tmp/before/build-bench
#   bench/run_start.sh 9 /tmp/before/build-bench build-bench
# Every process started here is ended on exit, by its id.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
rounds=5
if [[ ${1:-} =~ ^[0-9]+$ ]]; then
    rounds=$1
    shift
fi
[ $# -gt 0 ] || set -- "$here/../build-bench"
builds=("$@")
title="Korvane Application"
watch="${builds[0]}/bench/startup_watch"
command -v Xvfb >/dev/null || { echo "run_start.sh: Xvfb is missing" >&2; exit 1; }
[ -x "$watch" ] || { echo "run_start.sh: $watch is missing (build with -DGAMES_BUILD_BENCH=ON)" >&2; exit 1; }
for build in "${builds[@]}"; do
    [ -x "$build/ballshoot/ballshoot" ] || { echo "run_start.sh: no ballshoot in $build" >&2; exit 1; }
done

# shellcheck source=bench/lib_xvfb.sh
source "$here/lib_xvfb.sh"
xvfb_session run_start.sh

# Starts `$1`'s ballshoot with the environment `$2...`; sets `ms` to the ms to its first scene.
scene_of() {
    local game=$1/ballshoot/ballshoot start pid
    shift
    start=$(date +%s%N)
    env "$@" "$game" >"$work/game.log" 2>&1 &
    pid=$!
    started+=("$pid")
    ms=$("$watch" "$title" "$start" 10000 | sed -n 's/^scene //p')
    kill -TERM "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    ms=${ms:--}
}

setups=("none" "disk")
setup_env() {
    case $1 in
        none) ;;
        disk) echo "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null" ;;
    esac
}

header="round"
for i in "${!builds[@]}"; do
    for setup in "${setups[@]}"; do header+="  [$i]$setup"; done
done
echo "ballshoot start to title, ms (uptime: $(uptime | sed 's/.*load average: //'))"
for i in "${!builds[@]}"; do echo "  [$i] ${builds[$i]}"; done
echo "$header"
columns=()
for round in $(seq "$rounds"); do
    line="$round"
    column=0
    for build in "${builds[@]}"; do
        for setup in "${setups[@]}"; do
            # shellcheck disable=SC2046  # the setup's words are separate variables
            scene_of "$build" $(setup_env "$setup")
            line+="  $ms"
            columns[column]+="$ms "
            column=$((column + 1))
        done
    done
    echo "$line"
done
medians="median"
for values in "${columns[@]}"; do
    medians+="  $(tr ' ' '\n' <<<"$values" | grep -E '^[0-9]+$' | sort -n |
        awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2];
              else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }')"
done
echo "$medians"

bench="${builds[-1]}/bench/bench_audio"
if [ -x "$bench" ]; then
    echo "music decode, ms (decoders 1: one decoder; 0: as loading does it)"
    "$bench" --benchmark_filter='music/decode/decoders/(1|0)/' --benchmark_repetitions=5 \
        --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true 2>&1 |
        grep -E '_median'
fi
