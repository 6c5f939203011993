# shellcheck shell=bash
# Shared helpers of the end-to-end scripts; sourced, not run.
#
# The scripts get the built programs from the environment (CTest sets them):
#   PIPEWALK     the game
#   X11PROBE     the X11 helper (find-window, geometry, close, shot(s), wait-drawn,
#                watch-maps, png)
#   SCENE_CHECK  the screenshot checker (level, figure, rest-y)
# Every process started here is ended on exit, whatever the outcome.
set -uo pipefail

: "${PIPEWALK:?PIPEWALK must name the built pipewalk program}"
: "${X11PROBE:?X11PROBE must name the x11probe helper}"
: "${SCENE_CHECK:?SCENE_CHECK must name the scene_check helper}"

TITLE="Korvane Application"
PROGRAM_DIR=$(dirname "$PIPEWALK")
IMG_DIR="$PROGRAM_DIR/img"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/pipewalk-e2e.XXXXXX")
STARTED=()
XVFB_PID=
GAME_PID=
STATUS=

# Only the processes this script started, by their ids, the X server last.
cleanup() {
    local i pid
    for ((i = ${#STARTED[@]} - 1; i >= 0; i--)); do
        pid=${STARTED[i]}
        kill -TERM "$pid" 2>/dev/null
        for _ in 1 2 3 4 5 6 7 8 9 10; do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.05
        done
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
    echo "FAIL: $*" >&2
    if [ -n "$GAME_PID" ] && [ -s "$WORK/game.err" ]; then
        echo "--- stderr of pipewalk:" >&2
        head -c 4000 "$WORK/game.err" >&2
    fi
    exit 1
}

ok() { echo "ok: $*"; }

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# start_xvfb WIDTHxHEIGHT: a private X server on a display number it picks
# itself; exports DISPLAY.
start_xvfb() {
    local size=$1 file="$WORK/display" number
    : >"$file"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$file" \
        >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    STARTED+=("$XVFB_PID")
    for _ in $(seq 100); do
        if grep -q '^[0-9]' "$file" 2>/dev/null; then
            number=$(head -n1 "$file" | tr -d '[:space:]')
            export DISPLAY=":$number"
            unset WAYLAND_DISPLAY
            return 0
        fi
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    cat "$WORK/xvfb.log" >&2
    fail "Xvfb ($size) did not start"
}

# copy_program DIR: the program and its pictures in DIR, to be broken there.
copy_program() {
    mkdir -p "$1"
    cp "$PIPEWALK" "$1/"
    cp -r "$IMG_DIR" "$1/img"
}

# start_game [PROGRAM [DIR]]: starts the game in the background from DIR
# (default: the work folder), with the default disposition of SIGINT and
# SIGTERM that a background job of a script would otherwise not have.
start_game() {
    local program=${1:-$PIPEWALK} dir=${2:-$WORK}
    (cd "$dir" && exec env --default-signal=INT,TERM "$program") \
        >"$WORK/game.out" 2>"$WORK/game.err" </dev/null &
    GAME_PID=$!
    STARTED+=("$GAME_PID")
}

running() {
    kill -0 "$1" 2>/dev/null || return 1
    [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" != Z ]
}

# wait_exit PID SECONDS: sets STATUS to the exit status; fails when the
# process is still running after SECONDS.
wait_exit() {
    local pid=$1 deadline=$(($(now_ms) + $2 * 1000))
    while running "$pid"; do
        [ "$(now_ms)" -lt "$deadline" ] || return 1
        sleep 0.02
    done
    wait "$pid"
    STATUS=$?
    return 0
}

# find_window [TIMEOUT_MS]: prints the id of the game's mapped window.
find_window() {
    "$X11PROBE" find-window "$TITLE" "${1:-10000}"
}

# wait_started [SECONDS]: waits until the game's window shows its first
# scene (something drawn right of the black panel) and prints the id of that
# window, which is the one to drive from then on.
wait_started() {
    local deadline=$(($(now_ms) + ${1:-10} * 1000)) win
    while :; do
        win=$(find_window 1000 2>/dev/null) &&
            "$X11PROBE" wait-drawn "$win" 200 300 >/dev/null 2>&1 && {
            echo "$win"
            return 0
        }
        running "$GAME_PID" || fail "pipewalk ended before showing its first scene"
        [ "$(now_ms)" -lt "$deadline" ] || fail "no scene shown within ${1:-10} s"
    done
}

# focus WIN: gives the window the keyboard; the toolkit reports the focus
# change with a delay and resets the keys then, so wait it out.
focus() {
    timeout 5 xdotool windowfocus --sync "$1" >/dev/null 2>&1 || fail "cannot focus window $1"
    sleep 0.5
}

# wait_scene WIN SECONDS: waits until a screenshot passes the level check;
# leaves it in $WORK/scene.png and the check's report in $WORK/level.txt.
wait_scene() {
    local win=$1 deadline=$(($(now_ms) + $2 * 1000))
    while :; do
        if "$X11PROBE" shot "$win" "$WORK/scene.png" >/dev/null &&
            "$SCENE_CHECK" level "$WORK/scene.png" "$IMG_DIR" >"$WORK/level.txt" 2>&1; then
            return 0
        fi
        running "$GAME_PID" || fail "pipewalk ended before showing the level"
        if [ "$(now_ms)" -ge "$deadline" ]; then
            cat "$WORK/level.txt" >&2
            fail "no screenshot within $2 s showed the level"
        fi
        sleep 0.1
    done
}

# quit_with_escape WIN: focuses the window; Escape then ends the game with status 0.
quit_with_escape() {
    focus "$1"
    timeout 5 xdotool key Escape || fail "xdotool could not send Escape"
    wait_exit "$GAME_PID" 5 || fail "pipewalk still runs 5 s after Escape"
    [ "$STATUS" -eq 0 ] || fail "pipewalk ended with status $STATUS after Escape (expected 0)"
}
