#!/usr/bin/env bash
# Without a display (DISPLAY unset, or naming a display nobody serves) the
# game stops at once with a one-line message saying so and a non-zero
# status, not by a signal.
source "$(dirname "$0")/lib.sh"
use_game pipewalk

check_case() {
    local name=$1
    shift
    (cd "$WORK" && exec env -u WAYLAND_DISPLAY "$@" timeout -s KILL "$DEADLINE" "$PROGRAM") \
        >"$WORK/out.txt" 2>"$WORK/err.txt" </dev/null
    local status=$? lines
    lines=$(wc -l <"$WORK/err.txt")
    [ "$status" -ne 137 ] || fail "$name: $GAME still ran after $DEADLINE s"
    [ "$status" -ne 0 ] || fail "$name: status 0"
    [ "$status" -lt 128 ] || fail "$name: ended by a signal (status $status)"
    [ "$lines" -eq 1 ] || fail "$name: expected a one-line message, got $lines lines: $(cat "$WORK/err.txt")"
    grep -qi display "$WORK/err.txt" || fail "$name: message does not mention the display: $(cat "$WORK/err.txt")"
    ok "$name: status $status, $(cat "$WORK/err.txt")"
}

check_case "DISPLAY unset" -u DISPLAY
check_case "DISPLAY=:99999" DISPLAY=:99999
