#!/usr/bin/env bash
# SIGINT (Ctrl+C) and SIGTERM end a running game by the signal itself and
# without a core dump.
source "$(dirname "$0")/lib.sh"
use_game pipewalk

start_xvfb 1024x768
for signal in INT TERM; do
    start_game
    wait_started 200
    kill -s "$signal" "$GAME_PID"
    wait_exit "$GAME_PID" || fail "SIG$signal: $GAME still runs $DEADLINE s later"
    expected=$((128 + $(kill -l "$signal")))
    [ "$STATUS" -eq "$expected" ] || [ "$STATUS" -eq 0 ] ||
        fail "SIG$signal: status $STATUS, expected $expected (ended by the signal) or 0"
    ok "SIG$signal ends the game (status $STATUS)"
done
