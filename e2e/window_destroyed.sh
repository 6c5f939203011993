#!/usr/bin/env bash
# window_destroyed.sh GAME [XVFB-ARGS...]: a window destroyed from outside
# while the game runs ends it in order: one line saying so, a non-zero status
# (not by a signal), nothing of Xlib's own error report.
source "$(dirname "$0")/lib.sh"
use_game "$1"
shift

start_xvfb 1024x768 "$@"
start_game
wait_started
destroy_window "$WIN"
wait_exit "$GAME_PID" || fail "$GAME still runs $DEADLINE s after its window was destroyed"
[ "$STATUS" -ne 0 ] && [ "$STATUS" -lt 128 ] ||
    fail "$GAME ended with status $STATUS (expected a non-zero status of its own)"
lines=$(grep -cv '^no sound output' "$WORK/game.err")
[ "$lines" -eq 1 ] && grep -q "^$GAME: the window was destroyed" "$WORK/game.err" ||
    fail "expected one line saying the window was destroyed, got: $(head -c 2000 "$WORK/game.err")"
ok "status $STATUS after: $(grep -v '^no sound output' "$WORK/game.err")"
