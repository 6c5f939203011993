#!/usr/bin/env bash
# Started from another directory, by absolute and by relative path, the game
# still finds its pictures beside the program: it shows the scene and ends
# with status 0 on Escape.
source "$(dirname "$0")/lib.sh"
use_game pipewalk
source "$(dirname "$0")/lib_pipewalk.sh"

start_xvfb 1024x768
elsewhere="$WORK/elsewhere"
mkdir -p "$elsewhere"
relative=$(realpath --relative-to="$elsewhere" "$PROGRAM")
for program in "$PROGRAM" "$relative"; do
    start_game "$program" "$elsewhere"
    wait_started 200
    wait_level
    quit_with_escape
    grep -q . "$WORK/game.err" && fail "started as $program: messages on stderr"
    ok "started as $program from $elsewhere: scene shown, status 0"
done
