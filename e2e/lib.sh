# shellcheck shell=bash
# Shared helpers of the end-to-end scripts; sourced, not run.
#
# A script sources this file and names the program it tests:
#     source "$(dirname "$0")/lib.sh"
#     use_game pipewalk
# CTest passes the built programs in the environment:
#   PIPEWALK, BALLSHOOT  the games (the variable is the game's name in capitals)
#   X11PROBE             the X11 helper (serve, watch-maps, png)
#   SCENE_CHECK          pipewalk's screenshot checker (level, figure, rest-y)
#   BALLSHOOT_CHECK      ballshoot's (title, score, player, shots)
#
# No check here depends on how fast anything happens. Every wait polls a
# condition until a generous deadline (DEADLINE seconds), which only bounds a
# failure. What the game did is read from its own trace (GAMES_TRACE, one
# line per handled event and per presented frame, see platform/trace.h):
# after a key, wait until the trace shows the game handled it; to see that
# something did not happen, wait for a number of presents and compare
# screenshots taken before and after them.
#
# Where a check needs the game held at a known frame, the game stops itself
# there (TRACE_STOP, see platform/trace.h) and waits for the script however
# long it takes; the script never has to be quick.
#
# E2E_DELAY_MS (default 0): every helper that acts on the game (a key down or
# up, a focus change, a stop or continue, a signal, a screenshot) first
# sleeps that long, as a slow script on a loaded machine would. Every check
# must hold with any delay.
#
# The helpers keep their state in globals (WIN, PROBE_VALUE, TRACE_*,
# PRESENTS, STATUS): call them directly, never inside $(...).
# Every process started here is ended on exit, whatever the outcome.
set -uo pipefail

: "${X11PROBE:?X11PROBE must name the x11probe helper}"

DEADLINE=60  # seconds; bounds every wait
TITLE="Korvane Application"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/games-e2e.XXXXXX")
GAME=game PROGRAM= PROGRAM_DIR= IMG_DIR=
STARTED=()
GAME_PID= RUN=0 WIN= STATUS=
PROBE_PID= PROBE_IN= PROBE_OUT= PROBE_VALUE=
TRACE= TRACE_FD= TRACE_LINES=() TRACE_PRESENTS=() TRACE_PART= TRACE_MARK=0
PRESENTS=0 MATCH_PRESENTS=0
TRACE_STOP=  # GAMES_TRACE_STOP for the next start_game
E2E_DELAY_MS=${E2E_DELAY_MS:-0}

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
        echo "--- stderr of $GAME:" >&2
        head -c 4000 "$WORK/game.err" >&2
    fi
    if [ -n "$TRACE" ] && [ -s "$TRACE" ]; then
        echo "--- trace of $GAME (events after the present they followed):" >&2
        awk '/^present / { p = $2; next } { print "  after present " p ": " $0 }
             END { print "  last present: " p }' "$TRACE" | tail -n 30 >&2
    fi
    exit 1
}

ok() { echo "ok: $*"; }

[[ $E2E_DELAY_MS =~ ^[0-9]+$ ]] || fail "E2E_DELAY_MS must be a whole number of milliseconds, not \"$E2E_DELAY_MS\""

# use_game NAME: the program under test is $NAME_IN_CAPITALS, its pictures
# in img/ beside it.
use_game() {
    local variable=${1^^}
    GAME=$1
    PROGRAM=${!variable:-}
    [ -n "$PROGRAM" ] || fail "$variable must name the built $GAME program"
    PROGRAM_DIR=$(dirname "$PROGRAM")
    IMG_DIR="$PROGRAM_DIR/img"
}

# A fifo that nobody writes: reading it with a timeout sleeps without a process.
mkfifo "$WORK/nap"
exec {NAP_FD}<>"$WORK/nap"
nap() { read -r -t "$1" -u "$NAP_FD" _ || :; }

# act_delay: the pause before each action on the game (E2E_DELAY_MS).
act_delay() {
    [ "$E2E_DELAY_MS" -eq 0 ] || nap "$((E2E_DELAY_MS / 1000)).$(printf %03d $((E2E_DELAY_MS % 1000)))"
}

now_us() { echo "${EPOCHREALTIME//[.,]/}"; }
# deadline SECONDS: prints the time in microseconds at which a wait gives up.
deadline() { echo $(($(now_us) + ${1:-$DEADLINE} * 1000000)); }
past() { [ "$(now_us)" -ge "$1" ]; }

running() {
    local stat
    kill -0 "$1" 2>/dev/null || return 1
    read -r stat <"/proc/$1/stat" 2>/dev/null || return 1
    stat=${stat##*) }
    [ "${stat%% *}" != Z ]
}

# game_running: fails the script when the game has ended; $1 says while doing what.
game_running() {
    running "$GAME_PID" || fail "$GAME ended while $1"
}

# wait_exit PID [SECONDS]: sets STATUS to the exit status; false when the
# process still runs at the deadline.
wait_exit() {
    local pid=$1 end
    end=$(deadline "${2:-$DEADLINE}")
    while running "$pid"; do
        past "$end" && return 1
        nap 0.02
    done
    wait "$pid"
    STATUS=$?
    return 0
}

# start_xvfb WIDTHxHEIGHT [XVFB-ARGS...]: a private X server on a display
# number it picks itself, with any further arguments given; exports DISPLAY.
start_xvfb() {
    local size=$1 file="$WORK/display" number end pid
    shift
    : >"$file"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset "$@" 3>"$file" \
        >"$WORK/xvfb.log" 2>&1 &
    pid=$!
    STARTED+=("$pid")
    end=$(deadline)
    until grep -q '^[0-9]' "$file" 2>/dev/null; do
        if ! running "$pid" || past "$end"; then
            cat "$WORK/xvfb.log" >&2
            fail "Xvfb ($size) did not start"
        fi
        nap 0.02
    done
    number=$(head -n1 "$file" | tr -d '[:space:]')
    export DISPLAY=":$number"
    unset WAYLAND_DISPLAY
}

# ---- x11probe: one long-lived helper for the window and the keyboard --------

probe_start() {
    mkfifo "$WORK/probe.in" "$WORK/probe.out"
    "$X11PROBE" serve <"$WORK/probe.in" >"$WORK/probe.out" 2>"$WORK/probe.err" &
    PROBE_PID=$!
    STARTED+=("$PROBE_PID")
    exec {PROBE_IN}>"$WORK/probe.in" {PROBE_OUT}<"$WORK/probe.out"
}

# probe COMMAND...: runs one x11probe command (see x11probe.cpp); its value
# goes to PROBE_VALUE (the message on an error). False on an error answer.
probe() {
    local status value
    [ -n "$PROBE_PID" ] || probe_start
    running "$PROBE_PID" || fail "x11probe has ended: $(cat "$WORK/probe.err")"
    printf '%s\n' "$*" >&"$PROBE_IN"
    IFS=' ' read -r -t "$DEADLINE" -u "$PROBE_OUT" status value ||
        fail "x11probe did not answer \"$*\": $(cat "$WORK/probe.err")"
    PROBE_VALUE=$value
    [ "$status" = ok ]
}

key_down() {
    act_delay
    probe key down "$1" || fail "cannot press $1: $PROBE_VALUE"
}
key_up() {
    act_delay
    probe key up "$1" || fail "cannot release $1: $PROBE_VALUE"
}
press() {
    key_down "$1"
    key_up "$1"
}
# key_again NAME: releases the held key and presses it again, as one action:
# taken together, the two read as a fresh press (see x11probe).
key_again() {
    act_delay
    probe key again "$1" || fail "cannot press $1 again: $PROBE_VALUE"
}

# shot NAME [X Y WIDTH HEIGHT]: screenshot of the game's window (or that part
# of it) in $WORK/NAME.png.
shot() {
    local name=$1
    shift
    act_delay
    probe shot "$WIN" "$WORK/$name.png" "$@" || fail "cannot take screenshot $name: $PROBE_VALUE"
}

# ---- the trace of the running game ------------------------------------------

# Lines read so far are TRACE_LINES, with the present count as of each line
# in TRACE_PRESENTS; PRESENTS is the latest count.
trace_open() {
    [ -z "$TRACE_FD" ] || exec {TRACE_FD}<&-
    TRACE="$WORK/trace.$RUN"
    : >"$TRACE"
    exec {TRACE_FD}<"$TRACE"
    TRACE_LINES=() TRACE_PRESENTS=() TRACE_PART= TRACE_MARK=0 PRESENTS=0 MATCH_PRESENTS=0
}

# trace_read: takes in the lines written since the last call; a line still
# being written is kept for the next.
trace_read() {
    local line
    while IFS= read -r -u "$TRACE_FD" line; do
        line=$TRACE_PART$line
        TRACE_PART=
        TRACE_LINES+=("$line")
        [[ $line == "present "* ]] && PRESENTS=${line#present }
        TRACE_PRESENTS+=("$PRESENTS")
    done
    TRACE_PART+=$line
}

# trace_mark: later trace_wait calls look only at lines written from now on;
# call it before the action whose line is to be waited for.
trace_mark() {
    trace_read
    TRACE_MARK=${#TRACE_LINES[@]}
}

# trace_wait REGEX [SECONDS]: waits for the next trace line matching REGEX
# after the mark, and moves the mark past it; MATCH_PRESENTS is the present
# count as of that line.
trace_wait() {
    local pattern=$1 end i
    end=$(deadline "${2:-$DEADLINE}")
    i=$TRACE_MARK
    while :; do
        trace_read
        for (( ; i < ${#TRACE_LINES[@]}; i++)); do
            if [[ ${TRACE_LINES[i]} =~ $pattern ]]; then
                TRACE_MARK=$((i + 1))
                MATCH_PRESENTS=${TRACE_PRESENTS[i]}
                return 0
            fi
        done
        game_running "waiting for \"$pattern\" in its trace"
        past "$end" && fail "no \"$pattern\" in the trace of $GAME within ${2:-$DEADLINE} s"
        nap 0.005
    done
}

# presents_or_end N [FROM]: waits until the game has presented N frames more
# than FROM (default: as many as the trace shows now); false when the game
# ends first.
presents_or_end() {
    local want end
    trace_read
    want=$((${2:-$PRESENTS} + $1))
    end=$(deadline)
    while [ "$PRESENTS" -lt "$want" ]; do
        running "$GAME_PID" || return 1
        past "$end" && fail "$GAME presented $PRESENTS frames, not $want, within $DEADLINE s"
        nap 0.005
        trace_read
    done
}

# wait_presents N [FROM]: the same, failing when the game ends first.
wait_presents() {
    presents_or_end "$@" || fail "$GAME ended while waiting for $1 more presents"
}

# ---- stopping and continuing the game ---------------------------------------

# stopped PID: the process is stopped (SIGSTOP), by itself or by the script.
stopped() {
    local stat
    read -r stat <"/proc/$1/stat" 2>/dev/null || return 1
    stat=${stat##*) }
    [ "${stat%% *}" = T ]
}

# wait_stopped: waits until the game is stopped, as it stops itself at each
# entry of TRACE_STOP; then reads the trace, whose last present is the frame
# on screen. A stopped game stays so until continue_game: nothing to miss.
wait_stopped() {
    local end
    end=$(deadline)
    until stopped "$GAME_PID"; do
        game_running "waiting for it to stop itself"
        past "$end" && fail "$GAME did not stop within $DEADLINE s"
        nap 0.005
    done
    trace_read
}

# stop_game: stops the game (SIGSTOP) and waits until it is stopped.
stop_game() {
    act_delay
    kill -STOP "$GAME_PID" 2>/dev/null || fail "cannot stop $GAME"
    wait_stopped
}

# continue_game: lets the stopped game go on (SIGCONT).
continue_game() {
    act_delay
    kill -CONT "$GAME_PID" 2>/dev/null || fail "cannot continue $GAME"
}

# signal_game SIGNAL: sends the game SIGNAL.
signal_game() {
    act_delay
    kill -s "$1" "$GAME_PID" 2>/dev/null || fail "cannot send SIG$1 to $GAME"
}

# ---- the game ---------------------------------------------------------------

# copy_program DIR: the program and its pictures in DIR, to be broken there.
copy_program() {
    mkdir -p "$1"
    cp "$PROGRAM" "$1/"
    cp -r "$IMG_DIR" "$1/img"
}

# break_file FOLDER FILE CASE: breaks FOLDER/FILE for a bad-input run. CASE:
# missing, empty, truncated (cut to half), garbage, or WIDTHxHEIGHT (a valid
# opaque PNG of that size in its place).
break_file() {
    local file="$1/$2"
    case "$3" in
        missing) rm -f "$file" ;;
        empty) : >"$file" ;;
        truncated) truncate -s $(($(stat -c %s "$file") / 2)) "$file" ;;
        garbage) yes 'this is not what its name says' | head -c 4096 >"$file" ;;
        *x*) "$X11PROBE" png "${3%x*}" "${3#*x}" "$file" || fail "cannot write $3 fixture" ;;
        *) fail "unknown case $3" ;;
    esac
}

# run_refused LABEL DIR COMMAND...: runs COMMAND from DIR, its output in
# $WORK/out.txt and $WORK/err.txt, and fails unless it stops by itself with a
# non-zero status, not by a signal; STATUS is that status. The deadline only
# tells a hang from a stop.
run_refused() {
    local label=$1 dir=$2
    shift 2
    (cd "$dir" && exec timeout -s KILL "$DEADLINE" "$@") \
        >"$WORK/out.txt" 2>"$WORK/err.txt" </dev/null
    STATUS=$?
    [ "$STATUS" -ne 137 ] || fail "$label: $GAME still ran after $DEADLINE s"
    [ "$STATUS" -ne 0 ] || fail "$label: status 0"
    [ "$STATUS" -lt 128 ] ||
        fail "$label: ended by a signal (status $STATUS): $(head -c 2000 "$WORK/err.txt")"
}

# start_game [PROGRAM [DIR]]: starts the game in the background from DIR
# (default: the work folder), tracing to a new file and stopping itself as
# TRACE_STOP says, with the default disposition of the signals that a
# background job of a script would otherwise not have. The window of a
# previous run must be gone first.
start_game() {
    local program=${1:-$PROGRAM} dir=${2:-$WORK} end
    if [ -n "$WIN" ]; then
        end=$(deadline)
        while probe find "$TITLE"; do
            past "$end" && fail "the window of the previous run is still there"
            nap 0.02
        done
        WIN=
    fi
    RUN=$((RUN + 1))
    trace_open
    (
        exec {NAP_FD}<&- {TRACE_FD}<&-
        [ -z "$PROBE_IN" ] || exec {PROBE_IN}>&- {PROBE_OUT}<&-
        # In a process group of its own (perl-base is always there): the
        # kernel hangs up a stopped process whose group is orphaned, which
        # happens to the tests' group when whatever started them goes away;
        # this group has this script outside it for as long as the script runs.
        cd "$dir" && exec perl -e 'setpgrp(0, 0); exec { $ARGV[0] } @ARGV or die "cannot run $ARGV[0]: $!\n"' \
            env --default-signal=INT,TERM GAMES_TRACE="$TRACE" GAMES_TRACE_STOP="$TRACE_STOP" "$program"
    ) >"$WORK/game.out" 2>"$WORK/game.err" </dev/null &
    GAME_PID=$!
    STARTED+=("$GAME_PID")
}

# wait_window: waits until the game's window is open and mapped; WIN is its id.
wait_window() {
    local end
    end=$(deadline)
    trace_wait '^open '
    until probe find "$TITLE"; do
        game_running "opening its window"
        past "$end" && fail "no mapped window titled \"$TITLE\" within $DEADLINE s"
        nap 0.02
    done
    WIN=$PROBE_VALUE
}

# wait_drawn X: waits until something not black shows at column X or right of it.
wait_drawn() {
    local end
    end=$(deadline)
    until act_delay && probe drawn "$WIN" "$1" && [ "$PROBE_VALUE" = yes ]; do
        game_running "drawing its first scene"
        past "$end" && fail "nothing drawn right of x $1 within $DEADLINE s ($PROBE_VALUE)"
        nap 0.02
    done
}

# wait_started [X]: the window is open and shows something at column X or
# right of it (pipewalk's scene: right of its black panel, x 200).
wait_started() {
    wait_window
    wait_drawn "${1:-0}"
}

# last_focus: prints the last focus line of the trace read so far.
last_focus() {
    local i
    for ((i = ${#TRACE_LINES[@]} - 1; i >= 0; i--)); do
        case "${TRACE_LINES[i]}" in
            "focus in" | "focus out")
                echo "${TRACE_LINES[i]}"
                return
                ;;
        esac
    done
}

# focus WIN: gives the window the keyboard as a window manager would and waits
# until the game has handled the focus (it resets its keys then). A window
# that has it already gets no new focus event, so then the trace must show
# the focus in as the last change.
focus() {
    local win=$1 end
    act_delay
    probe focused || fail "cannot read the keyboard focus: $PROBE_VALUE"
    if [ "$PROBE_VALUE" = "$win" ]; then
        end=$(deadline)
        trace_read
        until [ "$(last_focus)" = "focus in" ]; do
            game_running "waiting for the focus"
            past "$end" && fail "window $win has the focus, but $GAME did not see it in $DEADLINE s"
            nap 0.005
            trace_read
        done
        return 0
    fi
    trace_mark
    timeout "$DEADLINE" xdotool windowfocus --sync "$win" >/dev/null 2>&1 ||
        fail "cannot focus window $win"
    trace_wait '^focus in$'
}

# unfocus: takes the keyboard away from every window and waits until the game
# has handled the loss.
unfocus() {
    trace_mark
    act_delay
    probe unfocus || fail "cannot take the focus away: $PROBE_VALUE"
    trace_wait '^focus out$'
}

# wait_stable NAME N [X Y WIDTH HEIGHT]: waits until two screenshots (of that
# part of the window) taken N presents apart are the same; leaves the second
# in $WORK/NAME.png. The pairs taken go to STABLE_SHOTS (names). A pair may
# straddle a change, so pairs are taken until one matches or the deadline.
STABLE_SHOTS=()
wait_stable() {
    local name=$1 n=$2 end k=0
    shift 2
    STABLE_SHOTS=()
    end=$(deadline)
    while :; do
        k=$((k + 1))
        shot "$name-$k" "$@"
        STABLE_SHOTS+=("$name-$k")
        wait_presents "$n"
        shot "$name" "$@"
        cmp -s "$WORK/$name-$k.png" "$WORK/$name.png" && return 0
        past "$end" && fail "the window kept changing over $n presents for $DEADLINE s ($name)"
    done
}

# ---- the window as the window manager sees it ---------------------------------

# check_window WIN WIDTH HEIGHT X Y: the client area is WIDTH x HEIGHT at
# desktop (X, Y), titled TITLE, with its minimum and maximum size both the
# client size.
check_window() {
    local win=$1 want_w=$2 want_h=$3 want_x=$4 want_y=$5 width height x y property value hints
    probe geometry "$win" || fail "no geometry for $win: $PROBE_VALUE"
    read -r width height x y <<<"$PROBE_VALUE"
    [ "$width x $height" = "$want_w x $want_h" ] ||
        fail "client area is $width x $height, expected $want_w x $want_h"
    [ "$x,$y" = "$want_x,$want_y" ] || fail "client area at ($x, $y), expected ($want_x, $want_y)"
    ok "client area $width x $height at ($x, $y)"

    for property in WM_NAME _NET_WM_NAME; do
        value=$(xprop -id "$win" "$property") || fail "xprop $property failed"
        case "$value" in
            *"= \"$TITLE\"") ;;
            *) fail "$property is: $value" ;;
        esac
    done
    ok "title \"$TITLE\""

    hints=$(xprop -id "$win" WM_NORMAL_HINTS) || fail "xprop WM_NORMAL_HINTS failed"
    grep -q "minimum size: $want_w by $want_h" <<<"$hints" ||
        fail "minimum size is not $want_w x $want_h: $hints"
    grep -q "maximum size: $want_w by $want_h" <<<"$hints" ||
        fail "maximum size is not $want_w x $want_h: $hints"
    ok "minimum = maximum size = $want_w x $want_h"
}

# motif_names functions|decorations VALUE: the names of the bits set in VALUE.
motif_names() {
    local -a names
    local bit out=
    if [ "$1" = functions ]; then
        names=(all resize move minimise maximise close)
    else
        names=(all border resize-handles title menu minimise maximise)
    fi
    for bit in "${!names[@]}"; do
        (($2 & (1 << bit))) && out+="${out:+ }${names[bit]}"
    done
    echo "$out"
}

# check_motif WIN FUNCTIONS DECORATIONS: the window's Motif hints restrict
# both lists, to exactly the names given (in the order of motif_names).
check_motif() {
    local win=$1 want_functions=$2 want_decorations=$3 motif flags functions decorations
    motif=$(xprop -id "$win" _MOTIF_WM_HINTS) || fail "xprop _MOTIF_WM_HINTS failed"
    # Flags, functions, decorations, input mode, status.
    [[ "$motif" =~ =\ (0x[0-9a-f]+),\ (0x[0-9a-f]+),\ (0x[0-9a-f]+) ]] || fail "no Motif hints: $motif"
    flags=${BASH_REMATCH[1]}
    functions=$(motif_names functions "${BASH_REMATCH[2]}")
    decorations=$(motif_names decorations "${BASH_REMATCH[3]}")
    ((flags & 1)) || fail "Motif hints do not restrict the functions: $motif"
    ((flags & 2)) || fail "Motif hints do not restrict the decorations: $motif"
    [ "$functions" = "$want_functions" ] ||
        fail "Motif functions are \"$functions\", expected \"$want_functions\": $motif"
    [ "$decorations" = "$want_decorations" ] ||
        fail "Motif decorations are \"$decorations\", expected \"$want_decorations\": $motif"
    ok "Motif functions: $functions; decorations: $decorations"
}

# wait_arrow: waits until the pointer over the window shows the arrow.
wait_arrow() {
    local end
    end=$(deadline)
    until probe arrow "$WIN" && [ "$PROBE_VALUE" = yes ]; do
        [ "$PROBE_VALUE" = no ] || fail "cannot tell the pointer over the window: $PROBE_VALUE"
        game_running "showing its pointer"
        past "$end" && fail "the pointer over the window is not the arrow"
        nap 0.02
    done
    ok "the arrow pointer over the window"
}

# check_close_ignored: a window manager's close request leaves the game
# running: it handles the request and goes on presenting frames in the same window.
check_close_ignored() {
    trace_mark
    act_delay
    probe close "$WIN" || fail "could not send the close request: $PROBE_VALUE"
    trace_wait '^close request$'
    wait_presents 15 "$MATCH_PRESENTS"
    probe find "$TITLE" && [ "$PROBE_VALUE" = "$WIN" ] || fail "the window went away after a close request"
    ok "close request ignored"
}

# destroy_window WIN: destroys the window from outside, as a session tool or
# a crashed window manager may.
destroy_window() {
    act_delay
    timeout "$DEADLINE" xdotool windowclose "$1" >/dev/null 2>&1 || fail "cannot destroy window $1"
}

# quit_with_escape: focuses the window; Escape then ends the game with status 0.
quit_with_escape() {
    focus "$WIN"
    press Escape
    wait_exit "$GAME_PID" || fail "$GAME still runs $DEADLINE s after Escape"
    [ "$STATUS" -eq 0 ] || fail "$GAME ended with status $STATUS after Escape (expected 0)"
}
