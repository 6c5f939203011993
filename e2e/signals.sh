#!/usr/bin/env bash
# SIGINT (Ctrl+C) and SIGTERM end a running game by the signal itself: the
# game installs no handler for either, so their default action ends it (no
# core dump) and the shell sees status 128 + the signal's number.
source "$(dirname "$0")/lib.sh"
use_game pipewalk

start_xvfb 1024x768
for signal in INT TERM; do
    start_game
    wait_started 200
    signal_game "$signal"
    wait_exit "$GAME_PID" || fail "SIG$signal: $GAME still runs $DEADLINE s later"
    expected=$((128 + $(kill -l "$signal")))
    [ "$STATUS" -eq "$expected" ] ||
        fail "SIG$signal: status $STATUS, expected $expected (ended by the signal)"
    ok "SIG$signal ends the game by the signal (status $STATUS)"
done
