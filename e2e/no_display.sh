#!/usr/bin/env bash
# Without a display (DISPLAY unset, or naming a display nobody serves) the
# game stops at once with a one-line message saying so and a non-zero
# status, not by a signal.
source "$(dirname "$0")/lib.sh"
use_game pipewalk

check_case() {
    local name=$1
    shift
    run_refused "$name" "$WORK" env -u WAYLAND_DISPLAY "$@" "$PROGRAM"
    local lines
    lines=$(wc -l <"$WORK/err.txt")
    [ "$lines" -eq 1 ] || fail "$name: expected a one-line message, got $lines lines: $(cat "$WORK/err.txt")"
    grep -qi display "$WORK/err.txt" || fail "$name: message does not mention the display: $(cat "$WORK/err.txt")"
    ok "$name: status $STATUS, $(cat "$WORK/err.txt")"
}

check_case "DISPLAY unset" -u DISPLAY
check_case "DISPLAY=:99999" DISPLAY=:99999
