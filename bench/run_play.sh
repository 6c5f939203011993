#!/usr/bin/env bash
# run_play.sh [BUILD_DIR] [SECONDS] [VAR=VALUE...]
#
# Plays each built game for SECONDS (default 10) on a private Xvfb, ends it
# with Escape and reports:
#   window / frame / scene  ms from exec to the window being mapped, to its
#                           first non-black picture and to the first scene
#                           (half the window not black), from startup_watch
#   cpu/s play              CPU seconds per second in steady play (from 1 s
#                           after the scene to the Escape), /proc/PID/stat
#   cpu/s run               the same over the whole run, /usr/bin/time -v
#   peak RSS                maximum resident set size, /usr/bin/time -v
# VAR=VALUE arguments go into the games' environment, for comparisons (for
# example SDL_FRAMEBUFFER_ACCELERATION=0, a hint that SDL itself reads).
#
# What is played: pipewalk's figure falls onto the level and stands there.
# ballshoot is taken past its title with Right, which then stays held (the
# player walks to the right wall), and Left is tapped every 0.4 s, which with
# Right held fires a shot; the balls split as they are hit. Right rather than
# Left stays held because Left held on the wait screen between stages ends
# the game, while Right held starts the next stage.
#
# BUILD_DIR (default build-bench beside this folder's parent) must hold the
# games and bench/startup_watch (configure with -DGAMES_BUILD_BENCH=ON).
# Every process started here is ended on exit, by its id.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build-bench}
seconds=${2:-10}
shift $(($# >= 2 ? 2 : $#))
game_env=("$@")
title="Korvane Application"
watch="$build/bench/startup_watch"

for tool in Xvfb xdotool /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "run_play.sh: $tool is missing" >&2; exit 1; }
done
[ -x "$watch" ] || { echo "run_play.sh: $watch is missing (build with -DGAMES_BUILD_BENCH=ON)" >&2; exit 1; }

games=()
for name in pipewalk ballshoot; do
    [ -x "$build/$name/$name" ] && games+=("$build/$name/$name")
done
[ ${#games[@]} -gt 0 ] || { echo "run_play.sh: no game built in $build" >&2; exit 1; }

# shellcheck source=bench/lib_xvfb.sh
source "$here/lib_xvfb.sh"
xvfb_session run_play.sh

# Starts what the game `$1` is given to do while it is measured; stop_play ends it.
tapper=
start_play() {
    case $1 in
        ballshoot)
            xdotool keydown Right
            sleep 1  # off the title screen, where a Left hit would end the game
            (while :; do
                xdotool keydown Left
                sleep 0.05
                xdotool keyup Left
                sleep 0.35
            done) &
            tapper=$!
            started+=("$tapper")
            ;;
    esac
}
stop_play() {
    if [ -n "$tapper" ]; then
        kill -TERM "$tapper" 2>/dev/null
        wait "$tapper" 2>/dev/null
        tapper=
        xdotool keyup Left keyup Right
    fi
}

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null; }
now_ns() { date +%s%N; }
field() { sed -n "s/^[[:space:]]*$1: //p" "$2"; }

printf '%-10s %8s %8s %8s %11s %10s %10s %6s\n' game window frame scene "cpu/s play" "cpu/s run" "peak RSS" exit
[ ${#game_env[@]} -gt 0 ] && echo "(environment: ${game_env[*]})"
for game in "${games[@]}"; do
    name=$(basename "$game")
    start=$(now_ns)
    /usr/bin/time -v -o "$work/$name.time" env "${game_env[@]}" "$game" >"$work/$name.log" 2>&1 &
    timer_pid=$!
    started+=("$timer_pid")
    "$watch" "$title" "$start" 10000 >"$work/$name.start"
    read -r _ window <<<"$(grep '^window' "$work/$name.start")"
    read -r _ frame <<<"$(grep '^frame' "$work/$name.start")"
    read -r _ scene <<<"$(grep '^scene' "$work/$name.start")"

    game_pid=$(pgrep -P "$timer_pid" | head -n1)
    play="-"
    win=$(xdotool search --name "^$title\$" 2>/dev/null | head -n1)
    if [ -n "$game_pid" ] && [ -n "$win" ]; then
        xdotool windowfocus --sync "$win" >/dev/null 2>&1
        sleep 0.5  # the toolkit resets the keys when it sees the focus change
        start_play "$name"
        sleep 1
        c0=$(cpu_ticks "$game_pid") t0=$(now_ns)
        sleep "$seconds"
        c1=$(cpu_ticks "$game_pid") t1=$(now_ns)
        if [ -n "$c0" ] && [ -n "$c1" ]; then
            play=$(awk -v c="$((c1 - c0))" -v t="$((t1 - t0))" -v hz="$ticks" \
                'BEGIN { printf "%.3f", c / hz / (t / 1e9) }')
        fi
        stop_play
        xdotool key Escape
    fi
    status=-
    for _ in $(seq 100); do
        kill -0 "$timer_pid" 2>/dev/null || break
        sleep 0.05
    done
    if kill -0 "$timer_pid" 2>/dev/null; then
        status="hung"
    else
        wait "$timer_pid"
        status=$?
    fi
    user=$(field "User time (seconds)" "$work/$name.time")
    sys=$(field "System time (seconds)" "$work/$name.time")
    elapsed=$(field "Elapsed (wall clock) time (h:mm:ss or m:ss)" "$work/$name.time")
    rss=$(field "Maximum resident set size (kbytes)" "$work/$name.time")
    run=$(awk -v u="${user:-0}" -v s="${sys:-0}" -v e="${elapsed:-0}" 'BEGIN {
        n = split(e, part, ":"); wall = 0
        for (i = 1; i <= n; ++i) wall = wall * 60 + part[i]
        if (wall > 0) printf "%.3f", (u + s) / wall; else printf "-" }')
    printf '%-10s %8s %8s %8s %11s %10s %8s MB %6s\n' "$name" "${window:--}" "${frame:--}" \
        "${scene:--}" "$play" "$run" "$(awk -v k="${rss:-0}" 'BEGIN { printf "%.1f", k / 1024 }')" \
        "$status"
    if [ "$status" != 0 ]; then
        echo "--- $name output:" >&2
        head -c 2000 "$work/$name.log" >&2
    fi
done
